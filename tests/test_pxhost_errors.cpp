// pxhost on bad input, on DLLs it cannot run and on plug-ins that fault or
// disagree with the decision: one line that says what is wrong, and an exit
// status of its own.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/windows_path.h"
#include "tests/fixtures/build_path.h"
#include "tests/fixtures/pxhost_process.h"
#include "tests/support/pxhost_on_samples.h"

namespace {

using pxhost::windowsPathFor;
using pxtest::dllBesidePxhost;
using pxtest::fileBytes;
using pxtest::hasLine;
using pxtest::kConfig;
using pxtest::kSampleConfig;
using pxtest::largeScratchFile;
using pxtest::ProcessResult;
using pxtest::PxhostOnSamples;
using pxtest::runProcess;
using pxtest::runPxhost;
using pxtest::scratchDir;
using pxtest::scratchFile;
using pxtest::withSampleConfig;

// A plug-in whose InstallPath is not the decision is caught, whatever its
// run otherwise looks like.
TEST_F(PxhostOnSamples, ADllThatDisagreesWithTheDecisionFailsTheRun) {
  importSample("two-photoshops.reg");
  const ProcessResult run =
      runPxhost(withSampleConfig({"--dll", PXHOST_CONTRARY_DLL}));
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_TRUE(hasLine(
      run.out,
      R"(  the DLL disagrees: it wrote "C:\Contrary", the decision is "C:\Program Files\Adobe\Photoshop CS\Plug-Ins\%ProductName%")"))
      << run.out;
  EXPECT_TRUE(
      hasLine(run.out,
              "result: the DLL's InstallPath disagrees with the decision "
              "(exit status 1)"));
}

// A run that fails on fault alone, told in one line before the result.
void expectOneUnusable(const ProcessResult& run, const std::string& fault) {
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.out.find("\n  unusable: " + fault + "\n" +
                         pxtest::kUnusableResult + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("  unusable: "), run.out.rfind("  unusable: "))
      << run.out;
}

// What the plug-in wrote, judged as the installer would use it: each fault
// in a line of its own, and the run fails.
TEST_F(PxhostOnSamples, AnAnswerTheInstallerCannotUseFailsTheRun) {
  importSample("nothing-installed.reg");
  const std::string product = "Software\\Example Filters\\Sharpen";
  const auto earlier = [&](const std::string& text) {
    registry_.setString(HKEY_CURRENT_USER, product, "InstallDir", text);
  };
  // Passed over by the plug-in, as no folder can be a number.
  const auto earlierNumber = [&] {
    registry_.setValue(HKEY_CURRENT_USER, product, "InstallDir", REG_DWORD,
                       std::string("\x05\0\0\0", 4));
  };
  const auto defaultPath = [](const std::string& path) {
    return withSampleConfig({"--param", "Config.DefaultPath=" + path});
  };
  const std::string longFolder = "C:\\" + std::string(257, 'x');
  constexpr char kNoRoot[] =
      "has no drive or UNC root (C:\\... or \\\\server\\share\\...): the "
      "installer would take it from whatever its current folder is";
  const struct {
    const char* label;
    std::function<void()> machine;
    std::vector<std::string> arguments;
    std::string fault;  // the one line after "  unusable: "
  } cases[] = {
      // The plug-in passes over an earlier installation that no folder can
      // be, but not a text that expands to none, nor such a default.
      {"empty after expansion", [&] { earlier("%Where%"); },
       withSampleConfig({"--var", "Where="}),
       "InstallPath \"\", as the installer expands it, is empty"},
      {"a character the code page lacks", earlierNumber,
       defaultPath("C:\\Users\\????"),
       "InstallPath \"C:\\Users\\????\" holds \"?\", which no Windows path "
       "may hold (the ANSI registry functions give it for a character the "
       "ANSI code page lacks)"},
      {"a control character", earlierNumber, defaultPath("C:\\A\tB"),
       "InstallPath \"C:\\A\\tB\" holds \"\\t\", which no Windows path may "
       "hold"},
      // The earlier installation's text is taken as stored: the installer
      // expands it.
      {"blanks after expansion", [&] { earlier("%Where%"); },
       withSampleConfig({"--var", "Where=  "}),
       "InstallPath \"  \", as the installer expands it, is blanks only"},
      // The plug-in takes neither from the registry: only the default can
      // bring them.
      {"a colon past the drive", earlierNumber, defaultPath("C:\\A:B"),
       "InstallPath \"C:\\A:B\" holds \":\", which no Windows path may hold"},
      {"one character too long", earlierNumber, defaultPath(longFolder),
       "InstallPath \"" + longFolder +
           "\" is 260 characters long, over the 259 a Windows path may have"},
      // Rooted nowhere, the installer would take it from its current folder.
      {"no drive", earlierNumber, defaultPath("Filters\\Sharpen"),
       "InstallPath \"Filters\\Sharpen\" " + std::string(kNoRoot)},
      {"a drive without its root", earlierNumber, defaultPath("C:Filters"),
       "InstallPath \"C:Filters\" " + std::string(kNoRoot)},
      {"the current drive's root", earlierNumber, defaultPath("\\Filters"),
       "InstallPath \"\\Filters\" " + std::string(kNoRoot)},
      {"a variable no one defines", earlierNumber,
       defaultPath("%ProgramFilez%\\Sharpen"),
       "InstallPath \"%ProgramFilez%\\Sharpen\" still holds %ProgramFilez%, "
       "which no installer variable defines (with pxhost: --var "
       "ProgramFilez=...)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.machine();
    const ProcessResult run = runPxhost(c.arguments);
    expectOneUnusable(run, c.fault);
  }
  // A share is a root.
  earlierNumber();
  const ProcessResult share =
      runPxhost(defaultPath("\\\\server\\share\\Sharpen"));
  EXPECT_EQ(share.exitCode, 0u) << share.out;
}

// The variables around InstallPath: the product name its editor folders end
// in, and a list variable that must neither replace a variable nor hold a
// line the installer cannot use.
TEST_F(PxhostOnSamples, AProductNameOrListTheInstallerCannotUseFailsTheRun) {
  importSample("nothing-installed.reg");
  registry_.addPhotoshop("9.0", "C:\\Adobe\\Plug-Ins");
  const std::vector<std::string> noProductName = {
      "--config", pxtest::kConfig, "--var", "ProgramFiles=C:\\Program Files"};
  const auto without = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = noProductName;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  const struct {
    std::vector<std::string> arguments;
    std::string fault;  // the one line after "  unusable: "
  } cases[] = {
      {noProductName,
       "InstallPath ends in %ProductName%, but no installer variable "
       "ProductName is given; the installer would make a folder named "
       "%ProductName% (with pxhost: --var ProductName=...)"},
      // No folder of the product's own: the editor's folder, or a blank.
      {without({"--var", "ProductName="}),
       "InstallPath ends in %ProductName%, but the installer variable "
       "ProductName is empty, so the folder would end in \"\\\"; give "
       "ProductName your product's name"},
      {without({"--var", "ProductName= "}),
       "InstallPath ends in %ProductName%, but the installer variable "
       "ProductName is blanks only, so the folder would end in \"\\ \"; give "
       "ProductName your product's name"},
      {without({"--var", "productName=Sharpen"}),
       "InstallPath ends in %ProductName%, but no installer variable "
       "ProductName is given (productName differs from it only in letter "
       "case: the installer matches names exactly); the installer would make "
       "a folder named %ProductName% (with pxhost: --var ProductName=...)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const ProcessResult run = runPxhost(c.arguments);
    expectOneUnusable(run, c.fault);
  }
  // A list variable that would replace a variable of the run is the
  // plug-in's own faulty configuration: its box, and nothing written.
  for (const char* parameter : {"Config.PathListVariable=ProductName",
                                "Config.PathListVariable=InstallPath"}) {
    SCOPED_TRACE(parameter);
    const ProcessResult run =
        runPxhost(withSampleConfig({"--param", parameter}));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(hasLine(run.out,
                        "    1. caption \"pxPSPlugin\", type 0x0, no "
                        "owner window"))
        << run.out;
    EXPECT_NE(run.out.find("the PathListVariable\\nparameter"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(hasLine(run.out, "  InstallPath (not set)")) << run.out;
  }

  // Each line of the list is a folder the installer may be given: here the
  // last, the default, below the earlier installation that wins. (What the
  // registry records the plug-in passes over when no folder can be it; the
  // default is the installer's own.)
  registry_.setString(HKEY_CURRENT_USER, "Software\\Example Filters\\Sharpen",
                      "InstallDir", "D:\\Filters");
  const ProcessResult listed = runPxhost(
      withSampleConfig({"--param", "Config.PathListVariable=Folders", "--param",
                        "Config.DefaultPath=C:\\Ado:be\\%ProductName%"}));
  EXPECT_EQ(listed.exitCode, 1u);
  EXPECT_TRUE(hasLine(listed.out,
                      "  unusable: line 3 of Folders \"C:\\Ado:be\\Sharpen\" "
                      "holds \":\", which no Windows path may hold"))
      << listed.out;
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
  // "[C" as Notepad's Unicode saves it, with and without a byte-order mark.
  const std::string utf16 =
      scratchFile("utf16.ini", std::string("\xFF\xFE[\0C\0\n\0", 8));
  const std::string utf16Bare =
      scratchFile("utf16-bare.ini", std::string("[\0C\0\n\0", 6));
  // Sound headers, but the sections they name lie past the end of the file.
  const std::string truncated = scratchFile(
      "truncated.dll", fileBytes(PXHOST_FAULTING_DLL).substr(0, 1024));
  const std::string noPluginInfo = PXHOST_NO_PLUGIN_INFO_DLL;

  const BadInput cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate' (see pxhost --help)"},
      {{"stray"},
       "unexpected argument 'stray' (options start with --; see pxhost "
       "--help)"},
      {{"my.INI"},
       "unexpected argument 'my.INI' (did you mean --config my.INI?)"},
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
      {{"--param", "Config.DefaultPath"},
       "--param 'Config.DefaultPath': expected Group.Name=Value"},
      {{"--param", "Config.=x"},
       "--param 'Config.=x': expected Group.Name=Value"},
      {{"--var", "=x"}, "--var '=x': expected Name=Value"},
      {{"--config", kConfig, "--config", kConfig},
       "option --config given twice"},
      {{"--dll", noDll, "--dll=" + noDll}, "option --dll given twice"},
      {{"--runs", "1", "--runs", "2"}, "option --runs given twice"},
      {{"--host-version", "0x10000", "--host-version=0x10000"},
       "option --host-version given twice"},
      // A sound DLL and nothing to hand it.
      {{"--runs", "1"},
       "no configuration given: give --config FILE.ini with a [Config] "
       "section, or --param Config.Name=Value (see pxhost --help)"},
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
       "--param 'Config.DefaultPath=C:\\<U+1F600>': character 23, U+1F600, "
       "has no place in the ANSI code page (1252), in which the plug-in gets "
       "every text"},
      {{"--config", kConfig, "--var=ProductName=\u2603"},
       "--var 'ProductName=<U+2603>': character 13, U+2603, has no place in "
       "the ANSI code page (1252), in which the plug-in gets every text"},
      {{"stray\u2603"},
       "argument 'stray<U+2603>': character 6, U+2603, has no place in the "
       "ANSI code page (1252), in which the plug-in gets every text"},
      // A name given twice would silently keep the last, as it may not in
      // the file.
      {{"--config", kConfig, "--var", "ProductName=A", "--var",
        "ProductName=B"},
       "option --var names ProductName twice: give each name once"},
      {{"--param", "Config.Editors=Photoshop", "--param=Config.Editors="},
       "option --param names Config.Editors twice: give each name once"},
      {{"--capture", scratchDir()},
       scratchDir() + ": is a folder; give --capture a file name, such as " +
           scratchDir() + "/machine.reg"},
      {{"--capture", scratchDir() + "/missing/machine.reg"},
       scratchDir() +
           "/missing/machine.reg: the capture cannot be written: its folder "
           "does not exist"},
      {{"--config", utf16}, utf16 + ": is UTF-16 text (save it as UTF-8)"},
      {{"--config", utf16Bare},
       utf16Bare + ": is UTF-16 text (save it as UTF-8)"},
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
    const ProcessResult run = runPxhost(c.arguments);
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
  const ProcessResult run = runPxhost({"--config", locked});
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
  const ProcessResult run = runPxhost(withSampleConfig({"--dll", dll}));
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
        runPxhost({"--dll", dll, "--host-version", c.hostVersion});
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

  // Alone, it says what to do.
  ASSERT_TRUE(DeleteFileA(dll.c_str()));
  const ProcessResult alone = runProcess(exe, {});
  EXPECT_EQ(alone.exitCode, 2u);
  EXPECT_EQ(alone.err,
            "pxhost: error: " + windowsPathFor(dir + "/pxPSPlugin.dll") +
                ": does not exist (put pxPSPlugin.dll beside pxhost.exe or "
                "give --dll)\n");
}

}  // namespace
