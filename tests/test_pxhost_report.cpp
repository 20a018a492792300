// pxhost's report on the sample machines: the record, every host call, the
// decision it makes again beside the DLL and the rule that chose the winner.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "detect/config_parameters.h"
#include "tests/fixtures/build_path.h"
#include "tests/fixtures/generated_registry.h"
#include "tests/fixtures/pxhost_process.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/pxhost_on_samples.h"
#include "version_numbers.h"

namespace {

using pxtest::dllBesidePxhost;
using pxtest::hasLine;
using pxtest::kSampleConfig;
using pxtest::ProcessResult;
using pxtest::PxhostOnSamples;
using pxtest::runProcess;
using pxtest::runPxhost;
using pxtest::withSampleConfig;

// The module's version as the record carries it: major.minor.patch, a byte
// each below the major number.
const std::string kPluginVersionText = [] {
  // Sixteen characters are enough: "0x", at most eight hexadecimal digits of a 32-bit number and
  // the terminating null make eleven. As an example of the packing, version 1.2.3 becomes 0x10000
  // | 0x200 | 0x3 and so the text "0x10203". The digits are not padded, so the text has to be
  // compared with the record exactly as it is printed there.
  char text[16];
  std::snprintf(text, sizeof text, "0x%X",
                (PXPS_VERSION_MAJOR << 16) | (PXPS_VERSION_MINOR << 8) |
                    PXPS_VERSION_PATCH);
  return std::string(text);
}();

// One sample machine and the folder a dry run with the plain sample configuration must choose on
// it. installPath is the text the plug-in writes, in which a reference such as %ProductName% still
// stands unexpanded.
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
    const ProcessResult run = runPxhost(kSampleConfig);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.err, "");
    // Built as the report prints it, with the reference unexpanded. The expanded form belongs on a
    // line of its own below, and only where there is something to expand.
    const std::string installPath =
        std::string("  InstallPath = \"") + c.installPath + "\"";
    // The variable block starts with InstallPath, then the others by name.
    const std::string expanded =
        c.expanded ? std::string("    as the installer expands it: \"") +
                         c.expanded + "\"\n"
                   : "";
    // The whole block is looked for as one piece, from its heading to the result line. A variable
    // too many, one missing or a changed order therefore breaks the match, which separate searches
    // for each line would not notice. For two-photoshops.reg the piece has the InstallPath line,
    // the line with its expansion ending in \Sharpen, then ProductName, ProgramFiles and the
    // result.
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
  const ProcessResult run = runPxhost(kSampleConfig);
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  // Searching backwards from position 0 can match only at position 0, so this asks whether the
  // report starts with the text; nothing may be printed before the path of the DLL and the
  // description of the two registry views.
  EXPECT_EQ(run.out.rfind("pxhost: dry run of " + dllBesidePxhost() +
                              "\non 64-bit Windows: HKLM\\Software has a "
                              "32-bit view, the plug-in's own, and a 64-bit "
                              "view\n",
                          0),
            0u)
      << run.out;
  // Only the plug-in's own version is computed, from the version header, so that a new release
  // does not break the test. The other fields are written out, because a change in one of them
  // should be noticed here.
  const std::string record =
      "information record (host version 0x10000 accepted):\n"
      "  shortName      \"pxPSPlugin\"\n"
      "  fullName       \"Pelorin PSPlugin\"\n"
      "  versionWord    0x30300\n"
      "  pluginVersion  " +
      kPluginVersionText + "\n";
  EXPECT_NE(run.out.find(record), std::string::npos) << run.out;
  EXPECT_TRUE(
      hasLine(run.out,
              "  description    \"Detects plugin directories of Photoshop "
              "compatible applications.\""));
  // An offset into the plug-in, not an address that changes between runs.
  EXPECT_NE(run.out.find("  eventsHandler  pxPSPlugin.dll+0x"),
            std::string::npos);

  // The optional parameters' size queries and the write, counted and
  // numbered from the parameter table.
  std::string optionalQueries;
  // The three required parameters take the first twelve calls: for each, a size query and a read
  // of the parameter, then a size query and a read of the parsed text. The loop raises the number
  // before printing it, so the first optional parameter gets 13.
  std::size_t call = 12;
  // Walking the table in its own order gives the order of the queries too, so a new optional row
  // lengthens the expected list without an edit here. Required rows are passed over because their
  // calls are already among the twelve.
  for (const pxps::ConfigParameterRow& parameter : pxps::kConfigParameters) {
    // Those read only with another parameter given are not asked for.
    if (parameter.required ||
        parameter.readWith != pxps::ConfigParameter::kCount) {
      continue;
    }
    // The sample configuration gives none of these parameters, so each costs a single call: the
    // size query is answered with 0 and no read or parse follows it.
    optionalQueries += "    " + std::to_string(++call) +
                       ". CM_GETPCPARAM \"Config." + parameter.name +
                       "\", extra 0, last 1 -> 0\n";
  }
  // The one call added is the final CM_SETVARIABLE. The count made here from the table and the one
  // the module gives for a plain run have to agree before the text below is built, or every number
  // in it would be doubtful; hence an assertion that stops the test.
  ASSERT_EQ(call + 1, pxps::hostCallsOfAPlainRun());
  // The sizes answered by the host include the terminating null: "InstallDir" has 10 characters
  // and gives 11. A parse answers with the size after expansion, so %ProgramFiles%\Example
  // Filters\Sharpen takes 39 as a parameter but 41 once it reads C:\Program Files\Example
  // Filters\Sharpen. In the last call %ProductName% is still unexpanded, since that is left to the
  // installer.
  const std::string runEvent =
      "run event -> 0\n  host calls: " + std::to_string(call + 1) + "\n" +
      R"(    1. CM_GETPCPARAM "Config.InstallPathKey", extra 0, last 1 -> 38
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
)" + optionalQueries +
      "    " + std::to_string(call + 1) +
      R"(. CM_SETVARIABLE "InstallPath", extra "C:\Program Files\Jasc Software Inc\Paint Shop Pro 9\Plugins\%ProductName%", last 1 -> 1
  message boxes: none
  decision (the module's own search, again):
    Photoshop, HKLM\Software\Adobe\Photoshop (32-bit view): opened
      version key "8.0" (version 8)
        value "PluginPath": "C:\Program Files\Adobe\Photoshop CS\Plug-Ins", a candidate
    Photoshop Elements, HKLM\Software\Adobe\Photoshop Elements (32-bit view): not read: family not asked for (see Editors)
    Paint Shop Pro, HKCU\Software\JASC: opened
      version key "Paint Shop Pro 9" (version 9)
        ImageProcessingFilter (layout Paint Shop Pro 5 to 9), value "Directory1": "C:\Program Files\Jasc Software Inc\Paint Shop Pro 9\Plugins", a candidate
    Paint Shop Pro, HKCU\Software\Corel\Paint Shop Pro: not read: read only with Editors
    Paint Shop Pro, HKCU\Software\Corel\PaintShop Pro: not read: read only with Editors
    PhotoLine, HKCU\Software\Computerinsel\PhotoLine\Settings: not read: family not asked for (see Editors)
    PhotoPlus, HKLM\Software\Serif\PhotoPlus (32-bit view): not read: family not asked for (see Editors)
    PhotoPlus, HKCU\Software\Serif\PhotoPlus: not read: family not asked for (see Editors)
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
  // Registry calls are listed only when --trace is given, which this run does not do, and this
  // machine has nothing close to a find that would deserve a hint.
  EXPECT_EQ(run.out.find("registry calls"), std::string::npos);
  EXPECT_EQ(run.out.find("hint:"), std::string::npos) << run.out;

  // The same machine and configuration give the same report.
  EXPECT_EQ(runPxhost(kSampleConfig).out, run.out);
}

// A machine of today: the classic search finds the 32-bit CS6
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
  // Each case adds its parameters to the sample configuration. The second and third name the same
  // editors and differ in the architecture, which moves the choice from CS6 to Photoshop 2025; the
  // third also asks for the list variable. The list check after the loop takes that last case by
  // its index, 2, so a case put in before it would shift the check to the wrong parameters.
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
    const ProcessResult run = runPxhost(withSampleConfig(c.parameters));
    EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
    EXPECT_TRUE(hasLine(run.out, "  InstallPath = \"" + c.installPath + "\""))
        << run.out;
  }
  // Run again for the list alone. The report prints the line break between two folders as the
  // visible characters \r\n, which is why the backslashes are doubled in the expected text.
  // Photoshop 2024 has to follow 2025 directly, as the list is ordered best first.
  const ProcessResult listed = runPxhost(withSampleConfig(cases[2].parameters));
  EXPECT_NE(listed.out.find("  EditorFolders = \"" + photoshop2025 + "\\r\\n" +
                            photoshop2024),
            std::string::npos)
      << listed.out;
  // A folder of another family, of a much lower version, must be in the list as well: the list
  // holds more than the winner and its nearest rivals.
  EXPECT_NE(
      listed.out.find(R"(Corel PaintShop Pro\19.0\Plug-ins\%ProductName%)"),
      std::string::npos)
      << listed.out;
}

// Every item and both lists on today's machine: each candidate's name in
// the decision and in the name list, line by line with the paths; Adobe's
// shared folder looked for in the plug-in's view, and why it is not offered
// to a 32-bit plug-in there.
TEST_F(PxhostOnSamples, TodaysMachineNamesEveryLineAndShowsTheSharedFolder) {
  importSample("todays-machine.reg");
  const std::vector<std::string> everything = {
      "--param",
      "Config.Editors=Photoshop, Photoshop shared folder, Photoshop Elements, "
      "Paint Shop Pro, PhotoLine, PhotoPlus",
      "--param",
      "Config.PathListVariable=EditorFolders",
      "--param",
      "Config.NameListVariable=EditorNames"};
  // The two runs share every parameter but the architecture, so whatever differs between their
  // reports comes from that one. The 32-bit run further down uses the unchanged list, without
  // PluginArchitecture.
  std::vector<std::string> x64 = everything;
  x64.insert(x64.end(), {"--param", "Config.PluginArchitecture=x64"});
  const ProcessResult run = runPxhost(withSampleConfig(x64));
  EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
  for (
      const char* line : {
          R"l(    Photoshop shared folder, for Photoshop 190 (the highest from CC on), HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion (64-bit view): opened; the folder is Common Files\Adobe\Plug-Ins\CC)l",
          R"l(      value "CommonFilesDir": "C:\Program Files\Common Files", a candidate)l",
          R"l(    PhotoLine, HKCU\Software\Computerinsel\PhotoLine\Settings: opened)l",
          R"l(      value "PlugInPathNew1": "C:\Program Files\PhotoLine\Plugins", a candidate)l",
          R"l(    PhotoPlus, HKCU\Software\Serif\PhotoPlus: not read: only its 32-bit builds record folders here, and a 64-bit plug-in was asked for)l",
          R"l(    1. the Photoshop shared folder (version 190), named "Adobe Photoshop CC and later (shared folder)": "C:\Program Files\Common Files\Adobe\Plug-Ins\CC\%ProductName%")l",
          R"l(    4. Photoshop 170.0 (version 170), named "Adobe Photoshop 2023" (its path is already line 3 of the lists): "C:\Program Files\Adobe\Adobe Photoshop 2024\Plug-ins\%ProductName%")l",
          R"l(  winner: the Photoshop shared folder (the shared folder at equal version: the Photoshop shared folder over Photoshop 190.0))l",
          R"l(  EditorNames = "Adobe Photoshop CC and later (shared folder)\r\nAdobe Photoshop 2025\r\nAdobe Photoshop 2024\r\nAdobe Photoshop Elements 2024\r\nCorel PaintShop Pro X9 (folder 2)\r\nCorel PaintShop Pro X9\r\nPhotoLine\r\nDefault folder")l",
      }) {
    EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
  }

  const ProcessResult x86 = runPxhost(withSampleConfig(everything));
  EXPECT_EQ(x86.exitCode, 0u) << x86.out << x86.err;
  // Without the 64-bit view the only Photoshop left is CS6, which is too old for the shared
  // folder, so the list of names starts with CS6. PhotoPlus, passed over for the 64-bit plug-in,
  // is now read and takes its place between PaintShop Pro and PhotoLine.
  for (
      const char* line : {
          R"l(    Photoshop shared folder, not offered: no Photoshop of version 70 (CC) or later gave a folder)l",
          R"l(        Directories, value "PluginRootDir": "C:\Program Files (x86)\Serif\PhotoPlus 18\Plugins", a candidate)l",
          R"l(  EditorNames = "Adobe Photoshop CS6\r\nCorel PaintShop Pro X9 (folder 2)\r\nCorel PaintShop Pro X9\r\nSerif PhotoPlus 18\r\nPhotoLine\r\nDefault folder")l",
      }) {
    EXPECT_TRUE(hasLine(x86.out, line)) << line << "\n" << x86.out;
  }
}

TEST_F(PxhostOnSamples, EveryMissIsExplainedAndTracedAndTheNearOnesHinted) {
  importSample("near-misses.reg");
  const ProcessResult run = runPxhost(withSampleConfig({"--trace"}));
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  // The text runs without a gap up to the start of the end event, so a missing line, an extra one
  // or an additional hint fails the test. Every way of missing a folder has its own wording: data
  // over the buffer's size (1096 bytes against 1024), the empty text, a subkey that is absent, a
  // value that is absent and a key name in the wrong letter case.
  const char* const decision = R"(  decision (the module's own search, again):
    Photoshop, HKLM\Software\Adobe\Photoshop (32-bit view): opened
      version key "10.0" (version 10)
        value "PluginPath": data of 1096 bytes, over the 1024 the plug-in reads, no candidate
      version key "6.0" (version 6)
        value "PluginPath": "C:\Program Files\Adobe\Photoshop 6.0\Plug-Ins", a candidate
    Photoshop Elements, HKLM\Software\Adobe\Photoshop Elements (32-bit view): not read: family not asked for (see Editors)
    Paint Shop Pro, HKCU\Software\JASC: opened
      version key "Paint Shop Pro 5" (version 5)
        ImageProcessingFilter (layout Paint Shop Pro 5 to 9), value "Directory1": the empty text, no candidate
      version key "Paint Shop Pro 6" (version 6)
        ImageProcessingFilter (layout Paint Shop Pro 5 to 9): key absent
      version key "paint shop pro 7": its name is no version name, not read
      version key "Paint Shop Pro 8" (version 8)
        ImageProcessingFilter (layout Paint Shop Pro 5 to 9), value "Directory1": absent, no candidate
    Paint Shop Pro, HKCU\Software\Corel\Paint Shop Pro: not read: read only with Editors
    Paint Shop Pro, HKCU\Software\Corel\PaintShop Pro: not read: read only with Editors
    PhotoLine, HKCU\Software\Computerinsel\PhotoLine\Settings: not read: family not asked for (see Editors)
    PhotoPlus, HKLM\Software\Serif\PhotoPlus (32-bit view): not read: family not asked for (see Editors)
    PhotoPlus, HKCU\Software\Serif\PhotoPlus: not read: family not asked for (see Editors)
    earlier installation, HKCU\Software\Example Filters\Sharpen: key absent
  candidates, best first:
    1. Photoshop 6.0 (version 6): "C:\Program Files\Adobe\Photoshop 6.0\Plug-Ins\%ProductName%"
    2. the default: "C:\Program Files\Example Filters\Sharpen"
  winner: Photoshop 6.0 (anything found over the default: Photoshop 6.0 over the default)
  hint: HKCU\Software\JASC\paint shop pro 7 differs from "Paint Shop Pro <version>" only in letter case; the plug-in reads only that spelling, so this Paint Shop Pro is not found
  hint: 64-bit Photoshop is registered (HKLM\Software\Adobe\Photoshop in the 64-bit view: "190.0"); give PluginArchitecture=x64 if your plug-in is 64-bit
  hint: Photoshop is registered under the other root (HKCU\Software\Adobe\Photoshop: "9.0"), where the plug-in does not look: it reads HKLM\Software\Adobe\Photoshop only
end event)";
  EXPECT_NE(run.out.find(decision), std::string::npos) << run.out;

  // The same misses as the plug-in's own registry calls.
  const char* const expectedLines[] = {
      R"(    1. RegOpenKeyExW [HKLM (32-bit view)] "Software\Adobe\Photoshop" -> 0 ERROR_SUCCESS)",
      // Data too long for the plug-in's 1,024-byte buffer.
      R"(    4. RegQueryValueExW [HKLM (32-bit view)\Software\Adobe\Photoshop\10.0] "PluginPath" -> 234 ERROR_MORE_DATA, the data needs 1096 bytes)",
      R"(    15. RegQueryValueExW [HKCU\Software\JASC\Paint Shop Pro 5\ImageProcessingFilter] "Directory1" -> 0 ERROR_SUCCESS, 2 bytes "")",
      R"(    18. RegOpenKeyExW [HKCU\Software\JASC] "Paint Shop Pro 6\ImageProcessingFilter" -> 2 ERROR_FILE_NOT_FOUND)",
      // A version key in other letter case: listed, never opened.
      R"(    19. RegEnumKeyExW [HKCU\Software\JASC] index 2 -> 0 ERROR_SUCCESS, "paint shop pro 7")",
      R"(    20. RegEnumKeyExW [HKCU\Software\JASC] index 3 -> 0 ERROR_SUCCESS, "Paint Shop Pro 8")",
      // The folder recorded under another value name.
      R"(    22. RegQueryValueExW [HKCU\Software\JASC\Paint Shop Pro 8\ImageProcessingFilter] "Directory1" -> 2 ERROR_FILE_NOT_FOUND)",
      R"(    26. RegOpenKeyExW [HKCU] "Software\Example Filters\Sharpen" -> 2 ERROR_FILE_NOT_FOUND)",
  };
  // Each line is looked for by itself, but it carries its call number, so one registry call more
  // or less before it shows up as a failure here.
  for (const char* line : expectedLines) {
    EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
  }
  // The other root and the other view are never read by the plug-in.
  EXPECT_EQ(run.out.find("[HKCU\\Software\\Adobe"), std::string::npos);
  // The first and the last occurrence being the same means that the text occurs only once, namely
  // in the hint of the decision matched above. A traced read that returned this key name would
  // bring a second occurrence.
  EXPECT_EQ(run.out.find("190.0\""), run.out.rfind("190.0\""));
  // The start and end events read nothing.
  EXPECT_NE(run.out.find("start event -> 0\n  host calls: none\n"
                         "  registry calls: none\n"),
            std::string::npos);
  // A 64-bit plug-in finds the 64-bit Photoshop and is told of the others.
  const ProcessResult x64 =
      runPxhost(withSampleConfig({"--param", "Config.PluginArchitecture=x64"}));
  EXPECT_EQ(x64.exitCode, 0u) << x64.err;
  // The hint is about registered versions, not usable folders: it names "10.0" too, although the
  // data of that key was too long to become a candidate in the 32-bit run.
  EXPECT_TRUE(hasLine(
      x64.out,
      R"(  hint: 32-bit Photoshop is registered (HKLM\Software\Adobe\Photoshop in the 32-bit view: "10.0", "6.0"); leave PluginArchitecture out if your plug-in is 32-bit)"))
      << x64.out;
  EXPECT_TRUE(hasLine(x64.out,
                      "  winner: Photoshop 190.0 (anything found over the "
                      "default: Photoshop 190.0 over the default)"));
}

// The rule that chose the winner, as the decision names it, for each kind
// of winner; and the last word, that the DLL wrote the same.
TEST_F(PxhostOnSamples, TheDecisionNamesTheRuleThatChoseTheWinner) {
  struct RuleCase {
    const char* sample;
    const char* winner;
  };
  // Each machine brings out a different rule or a different pair of rivals. The text in
  // parentheses names the rule first and then, where there was a rival, the winner over the
  // runner-up, so a right folder chosen for a wrong reason still fails.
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
    const ProcessResult run = runPxhost(kSampleConfig);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(hasLine(run.out, std::string("  winner: ") + c.winner))
        << run.out;
    // The report uses this word when the folder decided beside the DLL is not the one the DLL
    // wrote.
    EXPECT_EQ(run.out.find("disagrees"), std::string::npos) << run.out;
  }

  // At equal versions Photoshop wins.
  importSample("nothing-installed.reg");
  // Both keys give version 9, so the version cannot settle it and the next rule has to. The import
  // just before clears away what the last sample left, an earlier installation, which would have
  // won over both.
  registry_.addPhotoshop("9.0", R"(C:\PS9\Plug-Ins)");
  registry_.addPaintShopPro("Paint Shop Pro 9", R"(C:\PSP9\Filters)");
  const ProcessResult equal = runPxhost(kSampleConfig);
  EXPECT_TRUE(hasLine(equal.out,
                      "  winner: Photoshop 9.0 (Photoshop at equal version: "
                      "Photoshop 9.0 over Paint Shop Pro 9)"))
      << equal.out;

  // Two editors of neither preferred name at one version: no rule prefers
  // one, and the one found later wins.
  importSample("nothing-installed.reg");
  // Elements 20.0 and Paint Shop Pro 20 both count as version 20. Neither is read in a plain run:
  // Elements is a family to be asked for and the Corel key is read only with Editors, which is why
  // the run below gives that parameter. The subkey "0" of PlugIns reappears in the winner's name
  // as "folder 0".
  registry_.setString(HKEY_LOCAL_MACHINE,
                      "Software\\Adobe\\Photoshop Elements\\20.0", "PluginPath",
                      R"(C:\PSE 2022\Plug-Ins)");
  registry_.setString(
      HKEY_CURRENT_USER,
      "Software\\Corel\\Paint Shop Pro\\20\\FileLocations\\PlugIns\\0", "Dir",
      R"(C:\PSP 20\Plugins)");
  const ProcessResult unranked = runPxhost(withSampleConfig(
      {"--param", "Config.Editors=Photoshop Elements, Paint Shop Pro"}));
  EXPECT_TRUE(hasLine(unranked.out,
                      "  winner: Paint Shop Pro 20, folder 0 (no preference "
                      "at equal version, the one found later: Paint Shop Pro "
                      "20, folder 0 over Photoshop Elements 20.0)"))
      << unranked.out;
}

// A folder named in characters the code page lacks, a number and the empty
// text, each passed over with what no folder can be named.
TEST_F(PxhostOnSamples, TheDecisionNamesWhatNoFolderCanBe) {
  importSample("nothing-installed.reg");
  // The question marks are really in the stored text here. This is a different case from the key
  // 9.0 below, where a "?" would appear only through the conversion to the code page, and the
  // report words the two differently.
  registry_.setString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\8.0",
                      "PluginPath", R"(C:\???\Plug-Ins)");
  // The length 4 has to be given, because the data contains null bytes: built from the literal
  // alone, the string would end after the first byte and the value would not be a whole REG_DWORD.
  registry_.setValue(HKEY_CURRENT_USER,
                     "Software\\JASC\\Paint Shop Pro 9\\ImageProcessingFilter",
                     "Directory1", REG_DWORD, std::string("\x05\0\0\0", 4));
  // An earlier installation goes before every editor, so an empty text accepted here would win and
  // leave the installer without a folder.
  registry_.setString(HKEY_CURRENT_USER, "Software\\Example Filters\\Sharpen",
                      "InstallDir", "");
  // Written as wide text, since the character U+2603 is not in code page 1252 and could not be
  // passed through a narrow string. It is the thirteenth character, counted from one: "C:\" has
  // three, "Plug-ins" eight and the backslash one.
  registry_.setText(HKEY_LOCAL_MACHINE, L"Software\\Adobe\\Photoshop\\9.0",
                    L"PluginPath", L"C:\\Plug-ins\\\x2603");
  registry_.setString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\10.0",
                      "PluginPath", "Plugins");
  const ProcessResult run = runPxhost(kSampleConfig);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  // With all five values passed over only the default is left, and the run still ends with status
  // 0: unusable registry data is not an error.
  const char* const lines[] = {
      R"(        value "PluginPath": "C:\Plug-ins\?" has no exact place in the ANSI code page (1252): character 13, U+2603 cannot be handed over, no candidate)",
      R"(        value "PluginPath": "Plugins" is no full path (neither X:\... nor \\server\share...): the installer would take it from its current folder, no candidate)",
      R"(        value "PluginPath": "C:\???\Plug-Ins" holds "?", which no Windows path may hold (the ANSI registry functions give it for a character the ANSI code page lacks), no candidate)",
      R"(        ImageProcessingFilter (layout Paint Shop Pro 5 to 9), value "Directory1": data of type REG_DWORD, which no folder can be, no candidate)",
      R"(      value "InstallDir": the empty text, no candidate)",
      "  winner: the default (nothing found: the default)",
  };
  for (const char* line : lines) {
    EXPECT_TRUE(hasLine(run.out, line)) << line << "\n" << run.out;
  }
}

TEST_F(PxhostOnSamples, EachRunEventIsReportedOnItsOwn) {
  importSample("two-photoshops.reg");
  const ProcessResult two = runPxhost(withSampleConfig({"--runs", "2"}));
  EXPECT_EQ(two.exitCode, 0u);
  for (const char* label : {"run event 1 -> 0", "run event 2 -> 0"}) {
    EXPECT_TRUE(hasLine(two.out, label)) << two.out;
  }
  // Host calls are numbered anew for each run event, so both writes carry the same number and the
  // same text can be searched for twice. With numbers running on from one event to the next, the
  // second search would find nothing.
  const std::string write = std::to_string(pxps::hostCallsOfAPlainRun()) +
                            ". CM_SETVARIABLE \"InstallPath\"";
  const std::size_t first = two.out.find(write);
  // The test must stop here if there is no first write: npos plus one wraps round to 0, and the
  // search below would start from the beginning instead of after the first match.
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(two.out.find(write, first + 1), std::string::npos);

  // No run event: nothing chosen, so the dry run does not pass.
  const ProcessResult none = runPxhost(withSampleConfig({"--runs", "0"}));
  EXPECT_EQ(none.exitCode, 1u);
  EXPECT_TRUE(hasLine(none.out, "  InstallPath (not set)"));
  EXPECT_TRUE(
      hasLine(none.out,
              "result: no run event sent, InstallPath not written (exit "
              "status 1)"));
}

// The shipped DLL and the decision agree on registries made from seeds, the
// oracle test's own.
TEST_F(PxhostOnSamples, TheDecisionAgreesWithTheDllOnGeneratedRegistries) {
  // The fixed seed makes the same forty registries in every run, as the standard defines the
  // sequence of this generator. Each number drawn seeds one registry, and the trace in the loop
  // describes it, so a failure can be repeated.
  std::mt19937 caseSeeds(20261218);
  for (int i = 0; i < 40; ++i) {
    const pxtest::GeneratedRegistry generated =
        pxtest::generateRegistry(caseSeeds());
    SCOPED_TRACE(pxtest::describe(generated));
    // Each case gets a tree of its own that ends with the pass, so that one generated registry is
    // not mixed with the next.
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
    // The pairs point into the generated registry of this pass and are used only while it lives.
    // Each value given adds two arguments, the switch and "Config.<name>=<value>", so no quoting
    // is needed here for blanks or commas in it.
    for (const auto& [name, value] : optional) {
      if (value->empty()) continue;
      arguments.push_back("--param");
      arguments.push_back(std::string("Config.") + name + "=" + *value);
    }
    const ProcessResult run =
        runProcess(pxtest::ansiWindowsPath(PXHOST_EXE), arguments);
    // Generated texts are often no folder an installer could use.
    EXPECT_TRUE(run.exitCode == 0 || hasLine(run.out, pxtest::kUnusableResult))
        << run.err << run.out;
    // This is the comparison the test is for. It holds whether or not the folder was usable: the
    // DLL and the decision have to agree on a bad text just as on a good one.
    EXPECT_EQ(run.out.find("disagrees"), std::string::npos) << run.out;
    // Without this check a report that made no decision at all would pass the one above, since it
    // could not disagree either.
    EXPECT_TRUE(
        hasLine(run.out, "  decision (the module's own search, again):"));
  }
}

}  // namespace
