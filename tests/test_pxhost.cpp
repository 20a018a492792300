// pxhost as installer authors run it: a separate process on the sample
// configuration and registry fixtures, judged by its output and exit status.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host/windows_path.h"
#include "tests/fixtures/build_path.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/generated_registry.h"
#include "tests/fixtures/registry_tree.h"
#include "version_numbers.h"

namespace {

using pxhost::windowsPathFor;
using pxtest::ProcessResult;
using pxtest::runProcess;

const std::string kSamples = PXPS_SAMPLES_DIR;

// The module's version as the record carries it: major.minor.patch, a byte
// each below the major number.
const std::string kPluginVersionText = [] {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X",
                (PXPS_VERSION_MAJOR << 16) | (PXPS_VERSION_MINOR << 8) |
                    PXPS_VERSION_PATCH);
  return std::string(text);
}();
const std::string kConfig = kSamples + "/config.ini";

const std::vector<std::string> kSampleConfig = {
    "--config", kConfig,
    "--var",    R"(ProgramFiles=C:\Program Files)",
    "--var",    "ProductName=Sharpen"};

ProcessResult pxhost(std::vector<std::string> arguments) {
  return pxtest::runProcessUtf8(windowsPathFor(PXHOST_EXE), arguments);
}

// Where pxhost looks by default; the build puts the shipped DLL there.
std::string dllBesidePxhost() {
  const std::string exe = windowsPathFor(PXHOST_EXE);
  return exe.substr(0, exe.find_last_of('\\') + 1) + "pxPSPlugin.dll";
}

std::vector<std::string> withSampleConfig(std::vector<std::string> more) {
  std::vector<std::string> arguments = kSampleConfig;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

bool has(const std::string& output, const std::string& line) {
  return output.find(line + "\n") != std::string::npos;
}

// Every sample starts from a clean machine, and leaves one behind: the
// tree removes the editors' keys and the sample product's key at both ends.
class PxhostOnSamples : public ::testing::Test {
 protected:
  PxhostOnSamples() {
    registry_.alsoRemove(HKEY_CURRENT_USER, "Software\\Example Filters");
  }

  // Imported by the machine's 64-bit regedit, as the samples were exported.
  // This 32-bit program reaches the 64-bit programs through sysnative only,
  // and Wine starts its 32-bit regedit for C:\windows\regedit.exe.
  void importSample(const std::string& name) {
    const ProcessResult imported =
        runProcess("C:\\windows\\sysnative\\cmd.exe",
                   {"/c", "regedit", "/S",
                    pxtest::ansiWindowsPath(kSamples + "/registry/" + name)});
    ASSERT_EQ(imported.exitCode, 0u) << name;
  }

  pxtest::RegistryTree registry_;
};

struct SampleCase {
  const char* sample;
  const char* installPath;
  const char* expanded;  // as the installer expands it; null: no reference
};

const SampleCase kSampleCases[] = {
    {"nothing-installed.reg", R"(C:\Program Files\Example Filters\Sharpen)",
     nullptr},
    {"two-photoshops.reg",
     R"(C:\Program Files\Adobe\Photoshop CS\Plug-Ins\%ProductName%)",
     R"(C:\Program Files\Adobe\Photoshop CS\Plug-Ins\Sharpen)"},
    {"photoshop-and-psp.reg",
     R"(C:\Program Files\Jasc Software Inc\Paint Shop Pro 9\Plugins\%ProductName%)",
     R"(C:\Program Files\Jasc Software Inc\Paint Shop Pro 9\Plugins\Sharpen)"},
    {"previous-install.reg", R"(D:\Graphics\Filters\Sharpen)", nullptr},
    {"near-misses.reg",
     R"(C:\Program Files\Adobe\Photoshop 6.0\Plug-Ins\%ProductName%)",
     R"(C:\Program Files\Adobe\Photoshop 6.0\Plug-Ins\Sharpen)"},
};

// One after another on one machine, so that each sample's removal lines are
// tested too: no earlier sample's editors or installation may remain.
TEST_F(PxhostOnSamples, EachSampleMachineGetsItsInstallPath) {
  for (const SampleCase& c : kSampleCases) {
    SCOPED_TRACE(c.sample);
    importSample(c.sample);
    const ProcessResult run = pxhost(kSampleConfig);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.err, "");
    const std::string installPath =
        std::string("  InstallPath = \"") + c.installPath + "\"";
    // The variable block starts with InstallPath, then the others by name.
    const std::string expanded =
        c.expanded ? std::string("    as the installer expands it: \"") +
                         c.expanded + "\"\n"
                   : "";
    EXPECT_NE(run.out.find("final variables:\n" + installPath + "\n" +
                           expanded + "  ProductName = \"Sharpen\"\n" +
                           R"(  ProgramFiles = "C:\Program Files")" + "\n" +
                           "result: InstallPath written, no message box "
                           "(exit status 0)\n"),
              std::string::npos)
        << run.out;
  }
}

TEST_F(PxhostOnSamples, ReportsTheRecordAndEveryHostCallInOrder) {
  importSample("photoshop-and-psp.reg");
  const ProcessResult run = pxhost(kSampleConfig);
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out.rfind("pxhost: dry run of " + dllBesidePxhost() +
                              "\non 64-bit Windows: HKLM\\Software has a "
                              "32-bit view, the plug-in's own, and a 64-bit "
                              "view\n",
                          0),
            0u)
      << run.out;
  const std::string record =
      "information record (host version 0x10000 accepted):\n"
      "  shortName      \"pxPSPlugin\"\n"
      "  fullName       \"Pelorin PSPlugin\"\n"
      "  versionWord    0x30300\n"
      "  pluginVersion  " +
      kPluginVersionText + "\n";
  EXPECT_NE(run.out.find(record), std::string::npos) << run.out;
  EXPECT_TRUE(has(run.out,
                  "  description    \"Detects plugin directories of Photoshop "
                  "compatible applications.\""));
  // An offset into the plug-in, not an address that changes between runs.
  EXPECT_NE(run.out.find("  eventsHandler  pxPSPlugin.dll+0x"),
            std::string::npos);

  const std::string runEvent = R"(run event -> 0
  host calls: 16
    1. CM_GETPCPARAM "Config.InstallPathKey", extra 0, last 1 -> 38
    2. CM_GETPCPARAM "Config.InstallPathKey", extra buffer, last 1 -> 38, filled "HKCU\Software\Example Filters\Sharpen"
    3. CM_PARSETEXT "HKCU\Software\Example Filters\Sharpen", extra 0, last 1 -> 38
    4. CM_PARSETEXT "HKCU\Software\Example Filters\Sharpen", extra buffer, last 1 -> 38, filled "HKCU\Software\Example Filters\Sharpen"
    5. CM_GETPCPARAM "Config.InstallPathLabel", extra 0, last 1 -> 11
    6. CM_GETPCPARAM "Config.InstallPathLabel", extra buffer, last 1 -> 11, filled "InstallDir"
    7. CM_PARSETEXT "InstallDir", extra 0, last 1 -> 11
    8. CM_PARSETEXT "InstallDir", extra buffer, last 1 -> 11, filled "InstallDir"
    9. CM_GETPCPARAM "Config.DefaultPath", extra 0, last 1 -> 39
    10. CM_GETPCPARAM "Config.DefaultPath", extra buffer, last 1 -> 39, filled "%ProgramFiles%\Example Filters\Sharpen"
    11. CM_PARSETEXT "%ProgramFiles%\Example Filters\Sharpen", extra 0, last 1 -> 41
    12. CM_PARSETEXT "%ProgramFiles%\Example Filters\Sharpen", extra buffer, last 1 -> 41, filled "C:\Program Files\Example Filters\Sharpen"
    13. CM_GETPCPARAM "Config.Editors", extra 0, last 1 -> 0
    14. CM_GETPCPARAM "Config.PluginArchitecture", extra 0, last 1 -> 0
    15. CM_GETPCPARAM "Config.PathListVariable", extra 0, last 1 -> 0
    16. CM_SETVARIABLE "InstallPath", extra "C:\Program Files\Jasc Software Inc\Paint Shop Pro 9\Plugins\%ProductName%", last 1 -> 1
  message boxes: none
  decision (the module's own search, again):
    Photoshop, HKLM\Software\Adobe\Photoshop (32-bit view): opened
      version key "8.0" (version 8)
        value "PluginPath": "C:\Program Files\Adobe\Photoshop CS\Plug-Ins", a candidate
    Photoshop Elements, HKLM\Software\Adobe\Photoshop Elements (32-bit view): not read: family not asked for (see Editors)
    Paint Shop Pro, HKCU\Software\JASC: opened
      version key "Paint Shop Pro 9" (version 9)
        ImageProcessingFilter (layout Paint Shop Pro 5 to 8), value "Directory1": "C:\Program Files\Jasc Software Inc\Paint Shop Pro 9\Plugins", a candidate
    Paint Shop Pro, HKCU\Software\Corel\Paint Shop Pro: not read: family not asked for (see Editors)
    Paint Shop Pro, HKCU\Software\Corel\PaintShop Pro: not read: family not asked for (see Editors)
    earlier installation, HKCU\Software\Example Filters\Sharpen: key absent
  candidates, best first:
    1. Paint Shop Pro 9 (version 9): "C:\Program Files\Jasc Software Inc\Paint Shop Pro 9\Plugins\%ProductName%"
    2. Photoshop 8.0 (version 8): "C:\Program Files\Adobe\Photoshop CS\Plug-Ins\%ProductName%"
    3. the default: "C:\Program Files\Example Filters\Sharpen"
  winner: Paint Shop Pro 9 (highest version: Paint Shop Pro 9 over Photoshop 8.0)
end event -> 0
  host calls: none
  message boxes: none
)";
  EXPECT_NE(run.out.find("start event -> 0\n  host calls: none\n"
                         "  message boxes: none\n" +
                         runEvent),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("registry calls"), std::string::npos);
  EXPECT_EQ(run.out.find("hint:"), std::string::npos) << run.out;

  // The same machine and configuration give the same report.
  EXPECT_EQ(pxhost(kSampleConfig).out, run.out);
}

// A machine of today: the first release's search finds the 32-bit CS6
// only; an installer that names today's editors and its plug-in's
// architecture gets the folder of the best editor that can load it, and
// every folder in its list variable.
TEST_F(PxhostOnSamples, TodaysMachineGivesTheBestEditorForThePlugin) {
  importSample("todays-machine.reg");
  const std::string cs6 =
      R"(C:\Program Files (x86)\Adobe\Adobe Photoshop CS6\Plug-ins\%ProductName%)";
  const std::string photoshop2025 =
      R"(C:\Program Files\Adobe\Adobe Photoshop 2025\Plug-ins\%ProductName%)";
  const std::string photoshop2024 =
      R"(C:\Program Files\Adobe\Adobe Photoshop 2024\Plug-ins\%ProductName%)";
  const std::string editors =
      "Config.Editors=Photoshop, Photoshop Elements, Paint Shop Pro";
  const struct {
    const char* label;
    std::vector<std::string> parameters;
    std::string installPath;
  } cases[] = {
      {"no optional parameter", {}, cs6},
      {"today's editors for a 32-bit plug-in",
       {"--param", editors, "--param", "Config.PluginArchitecture=x86"},
       cs6},
      {"today's editors for a 64-bit plug-in",
       {"--param", editors, "--param", "Config.PluginArchitecture=x64",
        "--param", "Config.PathListVariable=EditorFolders"},
       photoshop2025},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ProcessResult run = pxhost(withSampleConfig(c.parameters));
    EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
    EXPECT_TRUE(has(run.out, "  InstallPath = \"" + c.installPath + "\""))
        << run.out;
  }
  const ProcessResult listed = pxhost(withSampleConfig(cases[2].parameters));
  EXPECT_NE(listed.out.find("  EditorFolders = \"" + photoshop2025 + "\\r\\n" +
                            photoshop2024),
            std::string::npos)
      << listed.out;
  EXPECT_NE(
      listed.out.find(R"(Corel PaintShop Pro\19.0\Plug-ins\%ProductName%)"),
      std::string::npos)
      << listed.out;
}

TEST_F(PxhostOnSamples, EveryMissIsExplainedAndTracedAndTheNearOnesHinted) {
  importSample("near-misses.reg");
  const ProcessResult run = pxhost(withSampleConfig({"--trace"}));
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const char* const decision = R"(  decision (the module's own search, again):
    Photoshop, HKLM\Software\Adobe\Photoshop (32-bit view): opened
      version key "10.0" (version 10)
        value "PluginPath": data of 548 bytes, over the 512 the plug-in reads, no candidate
      version key "6.0" (version 6)
        value "PluginPath": "C:\Program Files\Adobe\Photoshop 6.0\Plug-Ins", a candidate
    Photoshop Elements, HKLM\Software\Adobe\Photoshop Elements (32-bit view): not read: family not asked for (see Editors)
    Paint Shop Pro, HKCU\Software\JASC: opened
      version key "Paint Shop Pro 5" (version 5)
        ImageProcessingFilter (layout Paint Shop Pro 5 to 8), value "Directory1": the empty text, no candidate
      version key "Paint Shop Pro 6" (version 6)
        ImageProcessingFilter (layout Paint Shop Pro 5 to 8): key absent
      version key "paint shop pro 7": its name is no version name, not read
      version key "Paint Shop Pro 8" (version 8)
        ImageProcessingFilter (layout Paint Shop Pro 5 to 8), value "Directory1": absent, no candidate
    Paint Shop Pro, HKCU\Software\Corel\Paint Shop Pro: not read: family not asked for (see Editors)
    Paint Shop Pro, HKCU\Software\Corel\PaintShop Pro: not read: family not asked for (see Editors)
    earlier installation, HKCU\Software\Example Filters\Sharpen: key absent
  candidates, best first:
    1. Photoshop 6.0 (version 6): "C:\Program Files\Adobe\Photoshop 6.0\Plug-Ins\%ProductName%"
    2. the default: "C:\Program Files\Example Filters\Sharpen"
  winner: Photoshop 6.0 (an editor folder over the default: Photoshop 6.0 over the default)
  hint: HKCU\Software\JASC\paint shop pro 7 differs from "Paint Shop Pro <version>" only in letter case; the plug-in reads only that spelling, so this Paint Shop Pro is not found
  hint: 64-bit Photoshop is registered (HKLM\Software\Adobe\Photoshop in the 64-bit view: "190.0"); give PluginArchitecture=x64 if your plug-in is 64-bit
  hint: Photoshop is registered under the other root (HKCU\Software\Adobe\Photoshop: "9.0"), where the plug-in does not look: it reads HKLM\Software\Adobe\Photoshop only
end event)";
  EXPECT_NE(run.out.find(decision), std::string::npos) << run.out;

  // The same misses as the plug-in's own registry calls.
  const char* const expectedLines[] = {
      R"(    1. RegOpenKeyExA [HKLM (32-bit view)] "Software\Adobe\Photoshop" -> 0 ERROR_SUCCESS)",
      // Data too long for the plug-in's 512-byte buffer.
      R"(    4. RegQueryValueExA [HKLM (32-bit view)\Software\Adobe\Photoshop\10.0] "PluginPath" -> 234 ERROR_MORE_DATA, the data needs 548 bytes)",
      R"(    15. RegQueryValueExA [HKCU\Software\JASC\Paint Shop Pro 5\ImageProcessingFilter] "Directory1" -> 0 ERROR_SUCCESS, 1 bytes "")",
      R"(    18. RegOpenKeyExA [HKCU\Software\JASC] "Paint Shop Pro 6\ImageProcessingFilter" -> 2 ERROR_FILE_NOT_FOUND)",
      // A version key in other letter case: listed, never opened.
      R"(    19. RegEnumKeyExA [HKCU\Software\JASC] index 2 -> 0 ERROR_SUCCESS, "paint shop pro 7")",
      R"(    20. RegEnumKeyExA [HKCU\Software\JASC] index 3 -> 0 ERROR_SUCCESS, "Paint Shop Pro 8")",
      // The folder recorded under another value name.
      R"(    22. RegQueryValueExA [HKCU\Software\JASC\Paint Shop Pro 8\ImageProcessingFilter] "Directory1" -> 2 ERROR_FILE_NOT_FOUND)",
      R"(    26. RegOpenKeyExA [HKCU] "Software\Example Filters\Sharpen" -> 2 ERROR_FILE_NOT_FOUND)",
  };
  for (const char* line : expectedLines) {
    EXPECT_TRUE(has(run.out, line)) << line << "\n" << run.out;
  }
  // The other root and the other view are never read by the plug-in.
  EXPECT_EQ(run.out.find("[HKCU\\Software\\Adobe"), std::string::npos);
  EXPECT_EQ(run.out.find("190.0\""), run.out.rfind("190.0\""));
  // The start and end events read nothing.
  EXPECT_NE(run.out.find("start event -> 0\n  host calls: none\n"
                         "  registry calls: none\n"),
            std::string::npos);
  // A 64-bit plug-in finds the 64-bit Photoshop and is told of the others.
  const ProcessResult x64 =
      pxhost(withSampleConfig({"--param", "Config.PluginArchitecture=x64"}));
  EXPECT_EQ(x64.exitCode, 0u) << x64.err;
  EXPECT_TRUE(has(
      x64.out,
      R"(  hint: 32-bit Photoshop is registered (HKLM\Software\Adobe\Photoshop in the 32-bit view: "10.0", "6.0"); leave PluginArchitecture out if your plug-in is 32-bit)"))
      << x64.out;
  EXPECT_TRUE(has(x64.out,
                  "  winner: Photoshop 190.0 (an editor folder over the "
                  "default: Photoshop 190.0 over the default)"));
}

// The rule that chose the winner, as the decision names it, for each kind
// of winner; and the last word, that the DLL wrote the same.
TEST_F(PxhostOnSamples, TheDecisionNamesTheRuleThatChoseTheWinner) {
  struct RuleCase {
    const char* sample;
    const char* winner;
  };
  const RuleCase cases[] = {
      {"nothing-installed.reg", "the default (nothing found: the default)"},
      {"two-photoshops.reg",
       "Photoshop 8.0 (highest version: Photoshop 8.0 over Photoshop 7.0)"},
      {"photoshop-and-psp.reg",
       "Paint Shop Pro 9 (highest version: Paint Shop Pro 9 over Photoshop "
       "8.0)"},
      {"previous-install.reg",
       "the earlier installation (an earlier installation always wins)"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.sample);
    importSample(c.sample);
    const ProcessResult run = pxhost(kSampleConfig);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(has(run.out, std::string("  winner: ") + c.winner)) << run.out;
    EXPECT_EQ(run.out.find("disagrees"), std::string::npos) << run.out;
  }

  // At equal versions Photoshop wins.
  importSample("nothing-installed.reg");
  registry_.addPhotoshop("9.0", R"(C:\PS9\Plug-Ins)");
  registry_.addPaintShopPro("Paint Shop Pro 9", R"(C:\PSP9\Filters)");
  const ProcessResult equal = pxhost(kSampleConfig);
  EXPECT_TRUE(has(equal.out,
                  "  winner: Photoshop 9.0 (Photoshop at equal version: "
                  "Photoshop 9.0 over Paint Shop Pro 9)"))
      << equal.out;
}

TEST_F(PxhostOnSamples, EachRunEventIsReportedOnItsOwn) {
  importSample("two-photoshops.reg");
  const ProcessResult two = pxhost(withSampleConfig({"--runs", "2"}));
  EXPECT_EQ(two.exitCode, 0u);
  for (const char* label : {"run event 1 -> 0", "run event 2 -> 0"}) {
    EXPECT_TRUE(has(two.out, label)) << two.out;
  }
  const std::string write = "16. CM_SETVARIABLE \"InstallPath\"";
  const std::size_t first = two.out.find(write);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(two.out.find(write, first + 1), std::string::npos);

  // No run event: nothing chosen, so the dry run does not pass.
  const ProcessResult none = pxhost(withSampleConfig({"--runs", "0"}));
  EXPECT_EQ(none.exitCode, 1u);
  EXPECT_TRUE(has(none.out, "  InstallPath (not set)"));
  EXPECT_TRUE(has(none.out,
                  "result: no run event sent, InstallPath not written (exit "
                  "status 1)"));
}

// A plug-in whose InstallPath is not the decision is caught, whatever its
// run otherwise looks like.
TEST_F(PxhostOnSamples, ADllThatDisagreesWithTheDecisionFailsTheRun) {
  importSample("two-photoshops.reg");
  const ProcessResult run =
      pxhost(withSampleConfig({"--dll", PXHOST_CONTRARY_DLL}));
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_TRUE(has(
      run.out,
      R"(  the DLL disagrees: it wrote "C:\Contrary", the decision is "C:\Program Files\Adobe\Photoshop CS\Plug-Ins\%ProductName%")"))
      << run.out;
  EXPECT_TRUE(has(run.out,
                  "result: the DLL's InstallPath disagrees with the decision "
                  "(exit status 1)"));
}

// The shipped DLL and the decision agree on registries made from seeds, the
// oracle test's own.
TEST_F(PxhostOnSamples, TheDecisionAgreesWithTheDllOnGeneratedRegistries) {
  std::mt19937 caseSeeds(20261218);
  for (int i = 0; i < 40; ++i) {
    const pxtest::GeneratedRegistry generated =
        pxtest::generateRegistry(caseSeeds());
    SCOPED_TRACE(pxtest::describe(generated));
    pxtest::RegistryTree tree;
    pxtest::writeRegistry(generated, tree);
    // In the code page the plug-in gets them: generated texts may hold any
    // byte.
    std::vector<std::string> arguments = {
        "--param", "Config.InstallPathKey=" + generated.installPathKey,
        "--param", "Config.InstallPathLabel=" + generated.installPathLabel,
        "--param", "Config.DefaultPath=" + generated.defaultPath};
    // The optional parameters as the oracle test gives them: absent when
    // empty.
    const std::pair<const char*, const std::string*> optional[] = {
        {"Editors", &generated.editors},
        {"PluginArchitecture", &generated.architecture},
        {"PathListVariable", &generated.pathListVariable}};
    for (const auto& [name, value] : optional) {
      if (value->empty()) continue;
      arguments.push_back("--param");
      arguments.push_back(std::string("Config.") + name + "=" + *value);
    }
    const ProcessResult run =
        runProcess(pxtest::ansiWindowsPath(PXHOST_EXE), arguments);
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.out.find("disagrees"), std::string::npos) << run.out;
    EXPECT_TRUE(has(run.out, "  decision (the module's own search, again):"));
  }
}

constexpr char kConfigBox[] =
    R"(       text "There appears to be an error in the Pelorin configuration\nfile used to create this installer.  Please ensure that you\nhave added the InstallPathKey, InstallPathLabel and\nDefaultPath to the \"Config\" ParamGroup of pxPSPlugin,\nand that you have given each of the variables values.\n")";

TEST_F(PxhostOnSamples, AConfigurationBoxIsShownAsTextAndFailsTheRun) {
  importSample("two-photoshops.reg");
  const std::vector<std::string> faulty[] = {
      // A parameter missing: only two given on the command line.
      {"--param", R"(Config.InstallPathKey=HKCU\Software\Example Filters)",
       "--param", "Config.InstallPathLabel=InstallDir"},
      // --param overrides the file; an empty value counts as missing.
      withSampleConfig({"--param", "Config.DefaultPath="}),
      // A reference to an empty variable expands to nothing.
      withSampleConfig(
          {"--param", "Config.InstallPathLabel=%Label%", "--var", "Label="}),
  };
  for (const auto& arguments : faulty) {
    SCOPED_TRACE(arguments[1]);
    const ProcessResult run = pxhost(arguments);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(has(run.out,
                    "  message boxes: 1\n"
                    R"(    1. caption "pxPSPlugin", type 0x0, no owner window)"
                    "\n" +
                        std::string(kConfigBox)))
        << run.out;
    EXPECT_TRUE(has(run.out, "  InstallPath (not set)"));
    EXPECT_TRUE(has(
        run.out, "result: the plug-in showed 1 message box (exit status 1)"));
  }
}

// Files written by the tests, in the build tree.
std::string scratchDir() {
  static const bool made =
      CreateDirectoryA(pxtest::ansiWindowsPath(PXHOST_SCRATCH_DIR).c_str(),
                       nullptr) ||
      GetLastError() == ERROR_ALREADY_EXISTS;
  EXPECT_TRUE(made);
  return PXHOST_SCRATCH_DIR;
}

std::string scratchFile(const std::string& name, const std::string& bytes) {
  const std::string path = scratchDir() + "/" + name;
  std::ofstream(pxtest::ansiWindowsPath(path), std::ios::binary) << bytes;
  return path;
}

// The installer hands the plug-in its texts in the ANSI code page: an INI
// file (UTF-8) and the command line must reach it so alike, and the report
// is UTF-8 throughout.
TEST_F(PxhostOnSamples, IniAndCommandLineTextsReachThePluginInOneCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252";
  importSample("nothing-installed.reg");
  const std::string config =
      "[Config]\nInstallPathKey=HKCU\\Software\\Example Filters\n"
      "InstallPathLabel=Dir\n";
  const std::string fromFile =
      scratchFile("cafe.ini", config + "DefaultPath=C:\\Caf\u00E9\n");  // UTF-8
  const std::string fromCommandLine = scratchFile("plain.ini", config);
  const ProcessResult file = pxhost({"--config", fromFile});
  const ProcessResult line = pxhost({"--config", fromCommandLine, "--param",
                                     "Config.DefaultPath=C:\\Caf\u00E9"});
  ASSERT_EQ(file.exitCode, 0u) << file.err;
  ASSERT_EQ(line.exitCode, 0u) << line.err;
  // One byte for the letter, as the ANSI code page holds it, not UTF-8's two.
  EXPECT_TRUE(has(file.out,
                  "    11. CM_PARSETEXT \"C:\\Caf\u00E9\", extra 0, last 1 -> "
                  "8"))
      << file.out;
  EXPECT_TRUE(has(file.out, "  InstallPath = \"C:\\Caf\u00E9\""));
  const auto fromRun = [](const std::string& out) {
    return out.substr(out.find("start event"));
  };
  EXPECT_EQ(fromRun(file.out), fromRun(line.out));
}

TEST_F(PxhostOnSamples, IniFilesMayUseCrLfBomCommentsQuotesAndMoreGroups) {
  importSample("nothing-installed.reg");
  const std::string ini =
      scratchFile("windows-style.ini",
                  "\xEF\xBB\xBF; saved by Notepad\r\n"
                  "[Other]\r\nDefaultPath=C:\\Wrong\r\n"
                  "# another comment\r\n"
                  "[ Config ]\r\n"
                  "  InstallPathKey = HKLM\\Software\\Example Filters  \r\n"
                  "InstallPathLabel=Dir\r\n"
                  "DefaultPath=\" \"\r\n");
  const ProcessResult run = pxhost({"--config", ini});
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  // A quoted blank is a value the plug-in accepts, and the default it gives.
  EXPECT_TRUE(has(run.out, "  InstallPath = \" \"")) << run.out;
  EXPECT_TRUE(has(
      run.out,
      R"(    2. CM_GETPCPARAM "Config.InstallPathKey", extra buffer, last 1 -> 30, filled "HKLM\Software\Example Filters")"))
      << run.out;
}

std::string fileBytes(const std::string& path) {
  std::ifstream file(pxtest::ansiWindowsPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A file of size bytes that costs no disk: its length set, nothing written.
std::string largeScratchFile(const std::string& name, LONGLONG size) {
  const std::string path = scratchDir() + "/" + name;
  const HANDLE file =
      CreateFileA(pxtest::ansiWindowsPath(path).c_str(), GENERIC_WRITE, 0,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
  EXPECT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  return path;
}

struct HintCase {
  const char* ini;  // a section; the sound lines it lacks are added
  std::vector<std::string> more;
  std::string hint;        // the start of the one line after "  hint: "
  bool asWritten = false;  // the section alone, nothing added
};

// Each near miss of a configuration in one line beside the run, read from
// what the plug-in asked for and what it was given.
TEST_F(PxhostOnSamples, HintsNameTheAuthorsNearMisses) {
  importSample("nothing-installed.reg");
  const std::string key = "InstallPathKey=HKCU\\Software\\Example\n";
  const std::string label = "InstallPathLabel=Dir\n";
  const std::string folder = "DefaultPath=C:\\Filters\n";
  const HintCase cases[] = {
      {"[config]\n",
       {},
       "[config] differs from [Config], the group the plug-in reads, only in "
       "letter case: the installer matches names exactly"},
      {"[Config]\ninstallPathKey=HKCU\\X\n",
       {},
       "Config.installPathKey differs from InstallPathKey, which the plug-in "
       "reads, only in letter case: the installer matches names exactly"},
      {"[Config]\nInstallPathKey=HKCU\\X\nDefaultPath=C:\\\n",
       {},
       "Config.InstallPathLabel is not given",
       true},
      {"[Config]\nInstallPathKey=HKCU\\X\nInstallPathLabel=\n",
       {},
       "Config.InstallPathLabel is given empty"},
      {"[Config]\nInstallPathKey=HKCU\\X\nInstallPathLabel=%Label%\n",
       {"--var", "Label="},
       "Config.InstallPathLabel \"%Label%\" expands to nothing"},
      {"[Config]\nDefaultPath=%ProgramFile%\\Filters\n",
       {},
       "Config.DefaultPath still holds %ProgramFile% after expansion: no "
       "installer variable ProgramFile is defined (with pxhost: --var "
       "ProgramFile=...)"},
      {"[Config]\nInstallPath=C:\\Elsewhere\n",
       {},
       "Config.InstallPath is given, but the plug-in does not read it (it "
       "reads InstallPathKey, InstallPathLabel, DefaultPath"},
      {"[Config]\nInstallPathKey=hklm\\Software\\Example\n",
       {},
       "Config.InstallPathKey \"hklm\\Software\\Example\" starts with "
       "neither HKLM\\ nor HKCU\\ (upper case, one backslash), so the "
       "plug-in looks for no earlier installation; write "
       "\"HKLM\\Software\\Example\""},
      {"[Config]\nInstallPathKey=HKEY_CURRENT_USER\\Software\\Example\n",
       {},
       "Config.InstallPathKey \"HKEY_CURRENT_USER\\Software\\Example\" "
       "starts with neither HKLM\\ nor HKCU\\ (upper case, one "
       "backslash), so the plug-in looks for no earlier installation; write "
       "\"HKCU\\Software\\Example\""},
      {"[Config]\nInstallPathKey=Software\\Example\n",
       {},
       "Config.InstallPathKey \"Software\\Example\" starts with neither "
       "HKLM\\ nor HKCU\\ (upper case, one backslash), so the plug-in "
       "looks for no earlier installation\n"},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.hint);
    // The case's lines first: the ones it gives override the sound ones.
    std::string ini = c.ini;
    for (const std::string& sound : {key, label, folder}) {
      const std::string name = sound.substr(0, sound.find('=') + 1);
      if (!c.asWritten && ini.find("\n" + name) == std::string::npos) {
        ini += sound;
      }
    }
    std::vector<std::string> arguments = {"--config",
                                          scratchFile("hint.ini", ini)};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    const ProcessResult run = pxhost(arguments);
    EXPECT_NE(run.out.find("\n  hint: " + c.hint), std::string::npos)
        << run.out;
    // That one and no other.
    EXPECT_EQ(run.out.find("  hint: "), run.out.rfind("  hint: ")) << run.out;
  }

  // A faulty optional parameter has a box of its own that names it; the
  // optional ones not given are no near miss.
  const ProcessResult optional = pxhost(withSampleConfig(
      {"--param", "Config.Editors=Gimp", "--param", "Config.Unread=1"}));
  EXPECT_EQ(optional.exitCode, 1u);
  EXPECT_NE(optional.out.find("the Editors parameter"), std::string::npos)
      << optional.out;
  EXPECT_EQ(optional.out.find("is not given"), std::string::npos)
      << optional.out;
}

// A header-only PE32+ DLL image, as a 64-bit build of a plug-in starts.
std::string x64DllImage() {
  struct Image {
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS64 nt;
  } image{};
  image.dos.e_magic = IMAGE_DOS_SIGNATURE;
  image.dos.e_lfanew = offsetof(Image, nt);
  image.nt.Signature = IMAGE_NT_SIGNATURE;
  image.nt.FileHeader.Machine = IMAGE_FILE_MACHINE_AMD64;
  image.nt.FileHeader.SizeOfOptionalHeader = sizeof image.nt.OptionalHeader;
  image.nt.FileHeader.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE |
                                        IMAGE_FILE_LARGE_ADDRESS_AWARE |
                                        IMAGE_FILE_DLL;
  IMAGE_OPTIONAL_HEADER64& optional = image.nt.OptionalHeader;
  optional.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  optional.ImageBase = 0x180000000ull;
  optional.SectionAlignment = 0x1000;
  optional.FileAlignment = 0x200;
  optional.MajorOperatingSystemVersion = 6;
  optional.MajorSubsystemVersion = 6;
  optional.SizeOfImage = 0x1000;
  optional.SizeOfHeaders = 0x200;
  optional.Subsystem = IMAGE_SUBSYSTEM_WINDOWS_GUI;
  optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
  std::string bytes(reinterpret_cast<const char*>(&image), sizeof image);
  bytes.resize(optional.SizeOfHeaders, '\0');
  return bytes;
}

struct BadInput {
  std::vector<std::string> arguments;
  std::string message;  // the one line on stderr, after "pxhost: error: "
};

TEST(PxhostBadInput, OneLineSaysWhatIsWrongAndWhereAndNothingRuns) {
  const std::string missing = scratchDir() + "/missing.ini";
  const std::string noDll = scratchDir() + "/missing.dll";
  const std::string malformed = scratchFile(
      "malformed.ini", "[Config]\nInstallPathKey=HKCU\\X\nDefaultPath\n");
  const std::string unclosed = scratchFile("unclosed.ini", "[Config\n");
  const std::string unnamed = scratchFile("unnamed.ini", "[Config]\n=x\n");
  const std::string early = scratchFile("early.ini", "DefaultPath=C:\\\n");
  const std::string twice = scratchFile(
      "twice.ini", "[Config]\nDefaultPath=C:\\A\n\nDefaultPath=C:\\B\n");
  const std::string binary =
      scratchFile("binary.ini", std::string("[Config]\nA=\0B\n", 13));
  const std::string opened =
      scratchFile("opened.ini", "[Config]\nDefaultPath=\"C:\\A\n");
  const std::string closed =
      scratchFile("closed.ini", "[Config]\n\nDefaultPath=C:\\A\"\n");
  const std::string lone = scratchFile("lone.ini", "[Config]\nA=\"\n");
  const std::string huge = largeScratchFile("huge.ini", 16 * 1024 * 1024 + 1);
  const std::string emoji = scratchFile(
      "emoji.ini", "[Config]\nDefaultPath=C:\\\U0001F600\n");  // UTF-8
  const std::string latin1 =
      scratchFile("latin1.ini", "[Config]\n\nDefaultPath=C:\\Caf\xE9\n");
  const std::string x64 = scratchFile("x64.dll", x64DllImage());
  // Sound headers, but the sections they name lie past the end of the file.
  const std::string truncated = scratchFile(
      "truncated.dll", fileBytes(PXHOST_FAULTING_DLL).substr(0, 1024));
  const std::string noPluginInfo = PXHOST_NO_PLUGIN_INFO_DLL;

  const BadInput cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate' (see pxhost --help)"},
      {{"stray"},
       "unexpected argument 'stray' (options start with --; see pxhost "
       "--help)"},
      {{"--runs"}, "option --runs needs a value"},
      {{"--runs", "two"},
       "--runs 'two': expected a number from 0 to 1000 (or 0x0 to 0x3E8)"},
      {{"--runs", "-1"},
       "--runs '-1': expected a number from 0 to 1000 (or 0x0 to 0x3E8)"},
      {{"--runs", "1001"},
       "--runs '1001': expected a number from 0 to 1000 (or 0x0 to 0x3E8)"},
      {{"--host-version", "0x100000000"},
       "--host-version '0x100000000': expected a number from 0 to 4294967295 "
       "(or 0x0 to 0xFFFFFFFF)"},
      {{"--trace=yes"}, "option --trace takes no value"},
      {{"--param", "Config=x"},
       "--param 'Config=x': expected Group.Name=Value"},
      {{"--param", "Config.=x"},
       "--param 'Config.=x': expected Group.Name=Value"},
      {{"--var", "=x"}, "--var '=x': expected Name=Value"},
      {{"--config", kConfig, "--config", kConfig},
       "option --config given twice"},
      {{"--config", missing}, missing + ": configuration file does not exist"},
      {{"--config", scratchDir()},
       scratchDir() + ": is a directory, not a configuration file"},
      {{"--config", malformed},
       malformed + ":3: expected [Group] or Name=Value, found 'DefaultPath'"},
      {{"--config", unclosed}, unclosed + ":1: section header without ']'"},
      {{"--config", unnamed}, unnamed + ":2: entry without a name before '='"},
      {{"--config", early},
       early + ":1: entry 'DefaultPath' comes before any [Group] section"},
      {{"--config", twice},
       twice + ":4: DefaultPath is given twice in [Config] (first on line 2)"},
      {{"--config", binary},
       binary + ":2: holds a NUL byte (is this a text file?)"},
      {{"--config", opened},
       opened + ":2: the value of DefaultPath has a double quote at one end "
                "only"},
      {{"--config", closed},
       closed + ":3: the value of DefaultPath has a double quote at one end "
                "only"},
      {{"--config", lone},
       lone + ":2: the value of A has a double quote at one end only"},
      {{"--config", huge},
       huge + ": configuration file is too large (16777217 bytes; pxhost "
              "reads at most 16 MiB)"},
      // Texts the plug-in could not be given unchanged.
      {{"--config", emoji},
       emoji + ":2: character 16, U+1F600, has no place in the ANSI code page "
               "(1252), in which the plug-in gets every text"},
      {{"--param", "Config.DefaultPath=C:\\\U0001F600"},
       "argument 2: character 23, U+1F600, has no place in the ANSI code page "
       "(1252), in which the plug-in gets every text"},
      {{"--config", latin1},
       latin1 + ":3: is not UTF-8 text (save the file as UTF-8)"},
      {{"--dll", noDll}, noDll + ": does not exist"},
      {{"--dll", truncated},
       truncated + ": cannot be loaded: its headers are sound but the image "
                   "is damaged or truncated, so Windows cannot map it "
                   "(Windows error 193)"},
      {{"--dll", kConfig}, kConfig + ": is not a Windows DLL (no MZ header)"},
      {{"--dll", scratchDir()}, scratchDir() + ": is a directory, not a DLL"},
      {{"--dll", x64}, x64 + ": is a 64-bit (x64) DLL, not a 32-bit DLL"},
      {{"--dll", PXHOST_EXE}, PXHOST_EXE ": is a Windows program, not a DLL"},
      {{"--dll", noPluginInfo},
       noPluginInfo + ": has no export named GetPluginInfo"},
      {{"--host-version", "0xFFFF"},
       dllBesidePxhost() +
           ": refused host version 0xFFFF (GetPluginInfo gave no "
           "event callback)"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
    const ProcessResult run = pxhost(c.arguments);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.err, "pxhost: error: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }

  // A file that exists but cannot be opened: held without sharing.
  const std::string locked = scratchFile("locked.ini", "[Config]\n");
  const HANDLE hold =
      CreateFileA(pxtest::ansiWindowsPath(locked).c_str(), GENERIC_READ, 0,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hold, INVALID_HANDLE_VALUE);
  const ProcessResult run = pxhost({"--config", locked});
  CloseHandle(hold);
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(run.err, "pxhost: error: " + locked +
                         ": configuration file cannot be read (Permission "
                         "denied)\n");
  EXPECT_EQ(run.out, "");
}

// Where the faulting fixture's event callback lies, as an offset into it.
std::uintptr_t faultingHandlerOffset() {
  const HMODULE fixture =
      LoadLibraryA(pxtest::ansiWindowsPath(PXHOST_FAULTING_DLL).c_str());
  EXPECT_NE(fixture, nullptr);
  const auto handler = reinterpret_cast<std::uintptr_t>(
      GetProcAddress(fixture, "FaultingEventsHandler"));
  const std::uintptr_t offset =
      handler - reinterpret_cast<std::uintptr_t>(fixture);
  FreeLibrary(fixture);
  return offset;
}

// The offset named by a fault line's "at NAME+0x..." ending.
std::uintptr_t offsetIn(const std::string& line, const std::string& module) {
  const std::size_t at = line.find(" at " + module + "+0x");
  if (at == std::string::npos) return 0;
  return std::stoul(line.substr(at + 7 + module.size()), nullptr, 16);
}

TEST(PxhostFaultingPlugin, OneLineNamesTheFaultAndExitStatusIsThree) {
  const std::string dll = PXHOST_FAULTING_DLL;
  const ProcessResult run = pxhost(withSampleConfig({"--dll", dll}));
  EXPECT_EQ(run.exitCode, 3u);
  // The report up to the faulting event, then one line and nothing else: no
  // crash dump from the platform's debugger.
  EXPECT_NE(run.out.find("start event -> 0\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("run event"), std::string::npos) << run.out;
  const std::string prefix =
      "pxhost: error: the plug-in faulted in EventsHandler (run event): "
      "exception 0xC0000005 (access violation writing 0x00000000) at "
      "faulting_plugin.dll+0x";
  EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // The offset lies inside the callback that faulted.
  const std::uintptr_t handler = faultingHandlerOffset();
  const std::uintptr_t fault = offsetIn(run.err, "faulting_plugin.dll");
  EXPECT_GE(fault, handler);
  EXPECT_LT(fault, handler + 64) << run.err;

  // Faults in the identification call, before any event; a stack overflow
  // leaves the faulting thread no room for the line, which is written all
  // the same.
  const struct {
    const char* hostVersion;
    const char* exception;
  } early[] = {
      {"0x10001", "0xC0000094 (integer division by zero)"},
      {"0x10002", "0xC00000FD (stack overflow)"},
  };
  for (const auto& c : early) {
    SCOPED_TRACE(c.exception);
    const ProcessResult faulted =
        pxhost({"--dll", dll, "--host-version", c.hostVersion});
    EXPECT_EQ(faulted.exitCode, 3u);
    EXPECT_EQ(faulted.out, "");
    EXPECT_EQ(faulted.err.rfind(std::string("pxhost: error: the plug-in "
                                            "faulted in GetPluginInfo: "
                                            "exception ") +
                                    c.exception + " at faulting_plugin.dll+0x",
                                0),
              0u)
        << faulted.err;
  }
}

TEST(PxhostUsage, HelpListsTheOptionsAndExitStatuses) {
  const ProcessResult run = pxhost({"--help"});
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out.rfind("usage: pxhost [options]\n", 0), 0u);
  for (const char* option : {"--dll", "--config", "--param", "--var", "--runs",
                             "--host-version", "--show-boxes", "--trace"}) {
    EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos)
        << option;
  }
  for (const char* status : {"Exit status: 0", "; 1 ", "; 2 ", "; 3 "}) {
    EXPECT_NE(run.out.find(status), std::string::npos) << status;
  }
}

TEST(PxhostUsage, ADllBesidePxhostIsTheDefault) {
  const std::string dir = scratchDir() + "/beside";
  CreateDirectoryA(pxtest::ansiWindowsPath(dir).c_str(), nullptr);
  const std::string exe = pxtest::ansiWindowsPath(dir + "/pxhost.exe");
  const std::string dll = pxtest::ansiWindowsPath(dir + "/pxPSPlugin.dll");
  ASSERT_TRUE(CopyFileA(pxtest::ansiWindowsPath(PXHOST_EXE).c_str(),
                        exe.c_str(), FALSE));
  // Not the plug-in, so that the message shows which file was taken.
  ASSERT_TRUE(
      CopyFileA(pxtest::ansiWindowsPath(PXHOST_NO_PLUGIN_INFO_DLL).c_str(),
                dll.c_str(), FALSE));
  const ProcessResult run = runProcess(exe, {});
  EXPECT_EQ(run.exitCode, 2u);
  // Named as pxhost prints it, in UTF-8.
  EXPECT_EQ(run.err,
            "pxhost: error: " + windowsPathFor(dir + "/pxPSPlugin.dll") +
                ": has no export named GetPluginInfo\n");
}

}  // namespace
