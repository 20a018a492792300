// pxhost on a machine replayed from a regedit export: every sample, and a
// capture of each sample imported, gives the run an import into the
// registry gives, on the Windows kind the tests run on (this program's
// PxhostMachine tests run on the 32-bit Windows too).

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/registry_view.h"
#include "tests/fixtures/build_path.h"
#include "tests/fixtures/pxhost_process.h"
#include "tests/fixtures/regedit_import.h"
#include "tests/support/pxhost_on_samples.h"

namespace {

using pxtest::hasLine;
using pxtest::ProcessResult;
using pxtest::runPxhost;
using pxtest::withSampleConfig;

class PxhostMachine : public pxtest::PxhostOnSamples {
 protected:
  static std::string windowsBits() {
    return pxhost::runsOn64BitWindows() ? "64" : "32";
  }

  PxhostMachine() {
    // A 32-bit Windows takes the samples' WOW6432Node keys as they are
    // named.
    registry_.alsoRemove(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\Adobe");
    registry_.alsoRemove(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\JASC");
  }

  static std::string samplePath(const std::string& name) {
    return pxtest::ansiWindowsPath(pxtest::kSamples + "/registry/" + name);
  }

  // pxhost on a replay of machinePath, as this Windows kind.
  static ProcessResult replayed(std::vector<std::string> arguments,
                                const std::string& machinePath) {
    arguments.insert(arguments.end(), {"--machine", machinePath});
    if (!pxhost::runsOn64BitWindows()) {
      arguments.insert(arguments.end(), {"--windows", "32"});
    }
    return runPxhost(withSampleConfig(arguments));
  }
};

std::vector<std::string> sampleNames() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(
      pxtest::ansiWindowsPath(pxtest::kSamples + "/registry/*.reg").c_str(),
      &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Every family the plug-in knows.
const char kEveryEditor[] =
    "Config.Editors=Photoshop, Photoshop Elements, Paint Shop Pro, Photoshop "
    "Shared Folder, PhotoLine, PhotoPlus";

// The configurations each machine is run with: the classic
// search, with a mistyped label, and every editor for a 32-bit and a
// 64-bit plug-in with the list variable.
const std::vector<std::vector<std::string>> kRuns = {
    {"--trace"},
    // A label the earlier installation's key lacks: its values are listed.
    {"--param", "Config.InstallPathLabel=InstalDir"},
    {"--trace", "--param", kEveryEditor, "--param",
     "Config.PathListVariable=EditorFolders"},
    {"--trace", "--param", kEveryEditor, "--param",
     "Config.PluginArchitecture=x64", "--param",
     "Config.PathListVariable=EditorFolders"},
};

const char kReplayLine[] = "\nregistry: the machine of ";

// The report without the line that names the machine replayed or the
// capture written, and the lines below it on what the file records.
std::string withoutRegistryLine(const std::string& out) {
  const std::size_t at = out.find("\nregistry: ");
  if (at == std::string::npos) return out;
  std::size_t end = out.find('\n', at + 1) + 1;
  while (out.compare(end, 2, "  ") == 0) end = out.find('\n', end) + 1;
  return out.substr(0, at + 1) + out.substr(end);
}

void expectSameRun(const ProcessResult& replay, const ProcessResult& real) {
  EXPECT_EQ(replay.exitCode, real.exitCode);
  EXPECT_EQ(replay.err, real.err);
  EXPECT_NE(replay.out.find(kReplayLine), std::string::npos);
  EXPECT_EQ(withoutRegistryLine(replay.out), real.out);
}

// The trace too: every registry call the DLL made is answered alike, and
// so is every look of the decision and every hint.
TEST_F(PxhostMachine, EachSampleRunsAsThroughAnImport) {
  const std::vector<std::string> samples = sampleNames();
  ASSERT_GE(samples.size(), 6u);
  for (const std::string& sample : samples) {
    SCOPED_TRACE(sample);
    importSample(sample);
    for (const auto& run : kRuns) {
      SCOPED_TRACE(run.size());
      expectSameRun(replayed(run, samplePath(sample)),
                    runPxhost(withSampleConfig(run)));
    }
  }
}

TEST_F(PxhostMachine, ACaptureOfEachImportedSampleReplaysAsTheImport) {
  // One file for each Windows kind: the two runs of this program share the
  // build tree's scratch folder and may run at once.
  const std::string capture = pxtest::ansiWindowsPath(
      pxtest::scratchDir() + "/captured-machine-" +
      (pxhost::runsOn64BitWindows() ? "64" : "32") + ".reg");
  for (const std::string& sample : sampleNames()) {
    SCOPED_TRACE(sample);
    importSample(sample);
    const ProcessResult real = runPxhost(withSampleConfig({}));
    // The run after the capture is the run on this machine.
    const ProcessResult captured =
        runPxhost(withSampleConfig({"--capture", capture}));
    EXPECT_EQ(captured.exitCode, real.exitCode);
    EXPECT_TRUE(hasLine(captured.out,
                        "registry: this machine's, read only; every key and "
                        "value the plug-in could read is captured in " +
                            capture + ", for --machine"))
        << captured.out;
    EXPECT_EQ(withoutRegistryLine(captured.out), real.out);
    // The capture says which Windows it was taken on: no --windows needed.
    for (const auto& run : kRuns) {
      SCOPED_TRACE(run.size());
      std::vector<std::string> arguments = run;
      arguments.insert(arguments.end(), {"--machine", capture});
      const ProcessResult replay = runPxhost(withSampleConfig(arguments));
      expectSameRun(replay, runPxhost(withSampleConfig(run)));
      EXPECT_TRUE(hasLine(replay.out, "  recorded in the file: a " +
                                          windowsBits() +
                                          "-bit Windows, replayed as such"))
          << replay.out;
    }
  }
}

// The customer's one command: no configuration, no DLL needed, exit 0,
// and a file that replays their machine.
TEST_F(PxhostMachine, ACaptureAloneWritesTheFileAndSaysWhatToSendBack) {
  const std::string dir = pxtest::scratchDir() + "/alone-" + windowsBits();
  CreateDirectoryA(pxtest::ansiWindowsPath(dir).c_str(), nullptr);
  const std::string exe = pxtest::ansiWindowsPath(dir + "/pxhost.exe");
  ASSERT_TRUE(CopyFileA(pxtest::ansiWindowsPath(PXHOST_EXE).c_str(),
                        exe.c_str(), FALSE));
  const std::string capture = pxtest::ansiWindowsPath(dir + "/machine.reg");
  importSample("todays-machine.reg");
  const ProcessResult alone = pxtest::runProcess(exe, {"--capture", capture});
  EXPECT_EQ(alone.exitCode, 0u) << alone.err;
  EXPECT_EQ(alone.err, "");
  EXPECT_EQ(alone.out.rfind("capture: " + capture + " written: ", 0), 0u)
      << alone.out;
  EXPECT_NE(
      alone.out.find(" values that pxPSPlugin could read on this " +
                     windowsBits() + "-bit Windows (ANSI code page " +
                     std::to_string(GetACP()) + "); nothing was changed\n"),
      std::string::npos)
      << alone.out;
  const std::string sendBack =
      "send " + capture + " back to whoever asked for it\n";
  EXPECT_EQ(alone.out.substr(alone.out.size() -
                             std::min(alone.out.size(), sendBack.size())),
            sendBack)
      << alone.out;
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.size());
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), {"--machine", capture});
    expectSameRun(runPxhost(withSampleConfig(arguments)),
                  runPxhost(withSampleConfig(run)));
  }
}

// A flag that says otherwise than the file wins, and is named.
TEST_F(PxhostMachine, AWindowsFlagAgainstTheFileIsNamed) {
  const std::string recorded32 = pxtest::ansiWindowsPath(
      pxtest::scratchFile("recorded-32-" + windowsBits() + ".reg",
                          "Windows Registry Editor Version 5.00\r\n\r\n"
                          "; recorded: windows 32\r\n"));
  const std::vector<std::string> machine = {
      "--machine", samplePath("todays-machine.reg"), "--machine", recorded32};
  std::vector<std::string> flagged = machine;
  flagged.insert(flagged.end(), {"--windows", "64"});
  const ProcessResult asRecorded = runPxhost(withSampleConfig(machine));
  const ProcessResult overridden = runPxhost(withSampleConfig(flagged));
  EXPECT_TRUE(hasLine(asRecorded.out,
                      "on 32-bit Windows: HKLM has one view, the "
                      "32-bit one"))
      << asRecorded.out;
  EXPECT_TRUE(hasLine(asRecorded.out,
                      "  recorded in the file: a 32-bit Windows, replayed as "
                      "such"))
      << asRecorded.out;
  EXPECT_TRUE(hasLine(overridden.out,
                      "  --windows 64 contradicts the file, which records a "
                      "32-bit Windows: replayed as --windows says"))
      << overridden.out;
  EXPECT_NE(overridden.out.find("on 64-bit Windows: "), std::string::npos)
      << overridden.out;
}

TEST_F(PxhostMachine, TheRegistryPxhostRunsOnIsNotRead) {
  importSample("photoshop-and-psp.reg");
  const ProcessResult run = replayed({}, samplePath("nothing-installed.reg"));
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(hasLine(
      run.out, R"(  InstallPath = "C:\Program Files\Example Filters\Sharpen")"))
      << run.out;
  // Later files override earlier ones: the removals of the second take
  // away the editors of the first.
  const std::string removals = pxtest::ansiWindowsPath(pxtest::scratchFile(
      "removals-" + windowsBits() + ".reg",
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Adobe]\r\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Adobe]\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Example Filters]\r\n"));
  const ProcessResult both = runPxhost(withSampleConfig(
      {"--machine", samplePath("two-photoshops.reg"), "--machine", removals}));
  EXPECT_TRUE(
      hasLine(both.out,
              R"(  InstallPath = "C:\Program Files\Example Filters\Sharpen")"))
      << both.out;
}

TEST_F(PxhostMachine, AThirtyTwoBitWindowsHasOneViewForThePlugin) {
  const ProcessResult run = runPxhost(withSampleConfig(
      {"--machine", samplePath("todays-machine.reg"), "--windows", "32",
       "--param", "Config.Editors=Photoshop", "--param",
       "Config.PluginArchitecture=x64"}));
  EXPECT_TRUE(
      hasLine(run.out, "on 32-bit Windows: HKLM has one view, the 32-bit one"))
      << run.out;
  EXPECT_NE(run.out.find("this Windows has no 64-bit registry view"),
            std::string::npos)
      << run.out;
}

// A capture taken in code page 1251 holds a Cyrillic folder, which that
// machine's plug-in reads; replayed in 1252, where the folder has no
// place, the run is still that machine's.
TEST(PxhostMachineFiles, ACaptureReplaysWithItsCodePage) {
  const std::string machine = pxtest::ansiWindowsPath(pxtest::scratchFile(
      "cyrillic-1251-" +
          std::string(pxhost::runsOn64BitWindows() ? "64" : "32") + ".reg",
      pxtest::utf16RegFile(
          "Windows Registry Editor Version 5.00\r\n\r\n"
          "; recorded: ansi-code-page 1251\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Adobe\\Photoshop\\8."
          "0]\r\n"
          "\"PluginPath\"=\"C:\\\\Users\\\\\u0418\u0432\u0430\u043d\\\\Plug-"
          "Ins\"\r\n")));
  const ProcessResult asRecorded =
      runPxhost(withSampleConfig({"--machine", machine}));
  EXPECT_EQ(asRecorded.exitCode, 0u) << asRecorded.out;
  EXPECT_TRUE(hasLine(asRecorded.out,
                      "  recorded in the file: ANSI code page 1251, replayed "
                      "as such (this Windows' own is 1252)"))
      << asRecorded.out;
  EXPECT_TRUE(hasLine(
      asRecorded.out,
      "  InstallPath = \"C:\\Users\\\u0418\u0432\u0430\u043d\\Plug-Ins\\%"
      "ProductName%\""))
      << asRecorded.out;

  // In this Windows' own code page the folder is no folder at all.
  const ProcessResult own = runPxhost(
      withSampleConfig({"--machine", machine, "--code-page", "1252"}));
  EXPECT_TRUE(hasLine(own.out,
                      "  --code-page 1252 contradicts the file, which "
                      "records ANSI code page 1251: replayed as --code-page "
                      "says"))
      << own.out;
  EXPECT_TRUE(hasLine(
      own.out, R"(  InstallPath = "C:\Program Files\Example Filters\Sharpen")"))
      << own.out;
}

TEST(PxhostMachineFiles, AMalformedFileOrAMisusedOptionIsExitStatusTwo) {
  const std::string bad = pxtest::ansiWindowsPath(
      pxtest::scratchFile("malformed-machine.reg",
                          "Windows Registry Editor Version 5.00\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\PxFile]\r\n"
                          "\"Number\"=dword:12g4\r\n"));
  const std::string good = pxtest::ansiWindowsPath(
      pxtest::kSamples + "/registry/two-photoshops.reg");
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"--machine", bad},
       "pxhost: error: " + bad +
           ":4: dword: takes hexadecimal digits, found '12g4'\n"},
      {{"--machine", good, "--windows", "16"},
       "pxhost: error: --windows '16': expected 32, 64 or arm64\n"},
      {{"--machine", pxtest::ansiWindowsPath(pxtest::kSamples)},
       "pxhost: error: " + pxtest::ansiWindowsPath(pxtest::kSamples) +
           ": is a directory, not a machine file\n"},
      {{"--windows", "32"},
       "pxhost: error: option --windows needs --machine: without one, the "
       "Windows is the one pxhost runs on\n"},
      {{"--machine", good, "--capture", "x.reg"},
       "pxhost: error: options --capture and --machine exclude each other: "
       "--capture reads this machine's registry, --machine replaces it\n"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = runPxhost(withSampleConfig(c.arguments));
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
