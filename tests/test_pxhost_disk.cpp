// pxhost and the disk: the decision shows every look at it, a capture
// records what the disk answered and replays it for every architecture
// with the disk gone, and --windows arm64 replays an ARM64 Windows.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/registry_view.h"
#include "tests/fixtures/build_path.h"
#include "tests/fixtures/disk_tree.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/pxhost_process.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxtest::DiskTree;
using pxtest::hasLine;
using pxtest::kPhotoshop;
using pxtest::ProcessResult;
using pxtest::runPxhost;
using pxtest::widened;
using pxtest::withSampleConfig;

const std::string kScratch = "C:\\pxtest pxhost disk";
const pxhost::RegistryView kView = pxhost::runsOn64BitWindows()
                                       ? pxhost::RegistryView::k64Bit
                                       : pxhost::RegistryView::k32Bit;

std::vector<std::string> run(const std::string& architecture,
                             std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {
      "--param", "Config.Editors=Photoshop, Photoshop Shared Folder",
      "--param", "Config.VerifyInstalled=yes",
      "--param", "Config.PluginArchitecture=" + architecture,
      "--param", "Config.PathListVariable=EditorFolders"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return withSampleConfig(arguments);
}

// The report without the lines that name the machine replayed or the
// capture written, and those below them on what the file records.
std::string withoutRegistryLines(std::string out) {
  for (std::size_t at; (at = out.find("\nregistry: ")) != std::string::npos;) {
    std::size_t end = out.find('\n', at + 1) + 1;
    while (out.compare(end, 2, "  ") == 0) end = out.find('\n', end) + 1;
    out = out.substr(0, at + 1) + out.substr(end);
  }
  return out;
}

class PxhostDisk : public ::testing::Test {
 protected:
  PxhostDisk() {
    // Photoshop 2025 gone, its key left; 2024 an ARM64 build on the disk;
    // 2023 an x64 build.
    add("190.0", "PS 2025");
    add("180.0", "PS 2024");
    disk_.addProgram(widened(kScratch + "\\PS 2024\\Photoshop.exe"),
                     IMAGE_FILE_MACHINE_ARM64);
    add("170.0", "PS 2023");
    disk_.addProgram(widened(kScratch + "\\PS 2023\\Photoshop.exe"),
                     IMAGE_FILE_MACHINE_AMD64);
  }

  void add(const std::string& version, const std::string& folder) {
    registry_.addPhotoshop(version, kScratch + "\\" + folder + "\\Plug-ins",
                           kView);
    registry_.setString(HKEY_LOCAL_MACHINE, kPhotoshop + version,
                        "ApplicationPath", kScratch + "\\" + folder + "\\",
                        kView);
  }

  pxtest::RegistryTree registry_;
  std::unique_ptr<DiskTree> diskOwner_ = std::make_unique<DiskTree>();
  DiskTree& disk_ = *diskOwner_;
};

const std::string kProgram2025 = "\"" + kScratch + "\\PS 2025\\Photoshop.exe\"";

TEST_F(PxhostDisk, TheDecisionShowsEveryLookAndEachCandidateDropped) {
  const std::string architecture = pxhost::runsOn64BitWindows() ? "x64" : "x86";
  const ProcessResult result = runPxhost(run(architecture));
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_TRUE(
      hasLine(result.out, "        program file " + kProgram2025 + ": missing"))
      << result.out;
  EXPECT_TRUE(hasLine(result.out, "        dropped: \"" + kScratch +
                                      "\\PS 2025\\Plug-ins\\%ProductName%\" "
                                      "(its program file " +
                                      kProgram2025 + " is missing)"))
      << result.out;
  EXPECT_TRUE(hasLine(result.out, "        program file \"" + kScratch +
                                      "\\PS 2024\\Photoshop.exe\": on the "
                                      "disk"))
      << result.out;
}

TEST_F(PxhostDisk, ACaptureReplaysTheDiskForEveryArchitecture) {
  if (!pxhost::runsOn64BitWindows()) GTEST_SKIP() << "no 64-bit Windows";
  const std::string capture =
      pxtest::ansiWindowsPath(pxtest::scratchDir() + "/captured-disk.reg");
  const std::vector<std::string> architectures = {"x86", "x64", "arm64"};
  std::vector<ProcessResult> real;
  for (const std::string& architecture : architectures) {
    real.push_back(runPxhost(run(architecture, {"--trace"})));
  }
  const ProcessResult captured = runPxhost(run("x64", {"--capture", capture}));
  ASSERT_EQ(captured.exitCode, 0) << captured.out << captured.err;
  // The disk gone: the capture alone answers.
  diskOwner_.reset();
  for (std::size_t i = 0; i < architectures.size(); ++i) {
    SCOPED_TRACE(architectures[i]);
    const ProcessResult replay =
        runPxhost(run(architectures[i], {"--trace", "--machine", capture}));
    EXPECT_EQ(replay.exitCode, real[i].exitCode);
    EXPECT_EQ(withoutRegistryLines(replay.out),
              withoutRegistryLines(real[i].out));
    EXPECT_EQ(replay.out.find("disk: the machine files record nothing"),
              std::string::npos)
        << replay.out;
  }
  // On ARM64 the ARM64 build is the arm64 plug-in's, the x64 one the x64
  // plug-in's; the gone one is nobody's.
  const ProcessResult arm =
      runPxhost(run("arm64", {"--machine", capture, "--windows", "arm64"}));
  EXPECT_TRUE(hasLine(arm.out,
                      "  replayed as a 64-bit Windows on an ARM64 "
                      "processor"))
      << arm.out;
  const std::string shared =
      "C:\\Program Files\\Common Files\\Adobe\\Plug-Ins\\CC\\%ProductName%"
      "\\r\\n";
  EXPECT_TRUE(
      hasLine(arm.out, "  EditorFolders = \"" + shared + kScratch +
                           "\\PS 2024\\Plug-ins\\%ProductName%\\r\\n"
                           "C:\\Program Files\\Example Filters\\Sharpen\""))
      << arm.out;
  const ProcessResult x64 =
      runPxhost(run("x64", {"--machine", capture, "--windows", "arm64"}));
  EXPECT_TRUE(
      hasLine(x64.out, "  EditorFolders = \"" + shared + kScratch +
                           "\\PS 2023\\Plug-ins\\%ProductName%\\r\\n"
                           "C:\\Program Files\\Example Filters\\Sharpen\""))
      << x64.out;
}

// A path the file records nothing of is missing, and named.
TEST_F(PxhostDisk, APathWithoutAFactIsMissingAndNamed) {
  const std::string machine = pxtest::scratchFile(
      "no-disk-facts.reg",
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Adobe\\Photoshop\\190."
      "0]\r\n\"PluginPath\"=\"C:\\\\PS\\\\Plug-ins\"\r\n\"ApplicationPath\"="
      "\"C:\\\\PS\"\r\n");
  const ProcessResult replay =
      runPxhost(run("x64", {"--machine", pxtest::ansiWindowsPath(machine)}));
  EXPECT_TRUE(hasLine(replay.out,
                      "disk: the machine files record nothing of "
                      "\"C:\\PS\\Photoshop.exe\", taken as missing"))
      << replay.out;
  EXPECT_TRUE(hasLine(replay.out,
                      "        program file "
                      "\"C:\\PS\\Photoshop.exe\": missing"))
      << replay.out;
}

// The folder below a folder Windows keeps passes the host text rule like
// every folder: a profile the installer's code page cannot name gives no
// candidate, and one it can gives Affinity's.
TEST(PxhostDiskFolders, AnAffinityFolderTheCodePageCannotHoldIsNone) {
  // "C:\Users\<Cyrillic name>", in UTF-8.
  const std::string profile = "C:\\Users\\\xD0\x9F\xD1\x91\xD1\x82\xD1\x80";
  const std::string machine = pxtest::scratchFile(
      "cyrillic-profile.reg",
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "; recorded: known-folder UserProfile " +
          profile +
          "\r\n"
          "; recorded: folder present " +
          profile + "\\.affinity\\Affinity\\3.0\\Plugins\r\n");
  const auto runWith = [&](const char* codePage) {
    return runPxhost(
        withSampleConfig({"--param", "Config.Editors=Affinity", "--param",
                          "Config.PluginArchitecture=x64", "--machine",
                          pxtest::ansiWindowsPath(machine), "--windows", "64",
                          "--code-page", codePage}));
  };
  const ProcessResult western = runWith("1252");
  EXPECT_TRUE(hasLine(western.out,
                      "  InstallPath = \"C:\\Program Files\\Example "
                      "Filters\\Sharpen\""))
      << western.out;
  const ProcessResult cyrillic = runWith("1251");
  EXPECT_NE(
      cyrillic.out.find("\\.affinity\\Affinity\\3.0\\Plugins\\%ProductName%"),
      std::string::npos)
      << cyrillic.out;
  EXPECT_EQ(cyrillic.out.find("  InstallPath = \"C:\\Program Files"),
            std::string::npos)
      << cyrillic.out;
}

}  // namespace
