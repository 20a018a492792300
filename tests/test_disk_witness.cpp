// Through the shipped DLL, with folders and files made on the prefix's
// drive: the disk as a second witness. A version whose program file is
// gone is dropped when asked; editors that record nothing are found by
// their folders; on an ARM64 Windows a version is offered by its program's
// processor; and no path but a local drive's is ever looked at.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "host/file_hooks.h"
#include "host/registry_view.h"
#include "tests/fixtures/disk_tree.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxhost::FileCall;
using pxhost::FileFunction;
using pxtest::affinityFolder;
using pxtest::affinityPhotoFolder;
using pxtest::DiskTree;
using pxtest::kPhotoshop;
using pxtest::kProductSuffix;
using pxtest::ObservedSession;
using pxtest::RegistryTree;
using pxtest::RegistryView;
using pxtest::widened;

const std::string kDefault = "C:\\Default";
const std::string kScratch = "C:\\pxtest disk";

struct DiskSession : ObservedSession {
  DiskSession()
      : ObservedSession("HKCU\\Software\\PxTest", "InstallDir", kDefault) {}
  // After the plug-in, so the hooks go before the DLL is unloaded.
  pxhost::FileHooks disk{plugin.module()};
};

// The 64-bit plug-in's view and architecture where Windows has one; on a
// 32-bit Windows the 32-bit ones, which the rules treat alike.
const bool kWindows64 = pxhost::runsOn64BitWindows();
const RegistryView kView =
    kWindows64 ? RegistryView::k64Bit : RegistryView::k32Bit;
const char* const kArchitecture = kWindows64 ? "x64" : "x86";

// A Photoshop version key as its installer writes it: PluginPath, and
// where the program is, if given.
void addPhotoshop(RegistryTree& registry, const std::string& version,
                  const std::string& pluginPath,
                  const std::optional<std::string>& applicationPath,
                  RegistryView view = kView) {
  registry.addPhotoshop(version, pluginPath, view);
  if (applicationPath) {
    registry.setString(HKEY_LOCAL_MACHINE, kPhotoshop + version,
                       "ApplicationPath", *applicationPath, view);
  }
}

struct Outcome {
  std::string installPath;
  std::string paths;
  std::vector<FileCall> probes;
};

Outcome run(const std::string& editors,
            const std::optional<std::string>& verify,
            const char* architecture = kArchitecture,
            std::optional<USHORT> nativeMachine = std::nullopt) {
  DiskSession session;
  session.host.setParameter("Config", "Editors", editors);
  session.host.setParameter("Config", "PluginArchitecture", architecture);
  session.host.setParameter("Config", "PathListVariable", "Paths");
  if (verify) session.host.setParameter("Config", "VerifyInstalled", *verify);
  session.disk.setNativeMachine(nativeMachine);
  session.startRunEnd();
  EXPECT_TRUE(session.plugin.boxes().empty());
  EXPECT_EQ(session.registry.openKeys(), 0u);
  EXPECT_EQ(session.disk.openFiles(), 0u);
  return {session.installPath().value_or("(unwritten)"),
          session.host.variable("Paths").value_or("(unwritten)"),
          session.disk.calls()};
}

std::string folder(const std::string& path) { return path + kProductSuffix; }

// Photoshop 2025 uninstalled, its key left behind; Photoshop 2024 on the
// disk.
class StaleVersionKey : public ::testing::Test {
 protected:
  StaleVersionKey() {
    addPhotoshop(registry_, "190.0", kScratch + "\\PS 2025\\Plug-ins",
                 kScratch + "\\PS 2025\\");
    addPhotoshop(registry_, "180.0", kScratch + "\\PS 2024\\Plug-ins",
                 kScratch + "\\PS 2024");
    disk_.addProgram(widened(kScratch + "\\PS 2024\\Photoshop.exe"),
                     IMAGE_FILE_MACHINE_AMD64);
  }
  RegistryTree registry_;
  DiskTree disk_;
};

TEST_F(StaleVersionKey, IsDroppedOnlyWhenAskedAndItsProgramIsGone) {
  const std::string ps2025 = folder(kScratch + "\\PS 2025\\Plug-ins");
  const std::string ps2024 = folder(kScratch + "\\PS 2024\\Plug-ins");
  const struct {
    const char* label;
    std::optional<std::string> verify;
    std::string installPath;
    std::size_t probes;
  } cases[] = {
      {"not asked: the registry alone, no look at the disk", std::nullopt,
       ps2025, 0},
      {"no", "no", ps2025, 0},
      {"yes: one look for each version's program", "Yes", ps2024, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = run("Photoshop", c.verify);
    EXPECT_EQ(outcome.installPath, c.installPath);
    ASSERT_EQ(outcome.probes.size(), c.probes);
    for (const FileCall& probe : outcome.probes) {
      EXPECT_EQ(probe.function, FileFunction::kGetAttributes);
    }
    if (c.probes) {
      // In the registry's order.
      EXPECT_EQ(outcome.probes[0].path,
                widened(kScratch + "\\PS 2024\\Photoshop.exe"));
      EXPECT_EQ(outcome.probes[1].path,
                widened(kScratch + "\\PS 2025\\Photoshop.exe"));
    }
  }
}

// The first release's search, without Editors, never looks.
TEST_F(StaleVersionKey, TheSearchWithoutAnEditorListNeverLooks) {
  DiskSession session;
  session.host.setParameter("Config", "VerifyInstalled", "yes");
  session.startRunEnd();
  EXPECT_TRUE(session.disk.calls().empty());
}

// The disk removes only what it can judge.
TEST(VerifyInstalled, AVersionKeyThatRecordsNoProgramStands) {
  RegistryTree registry;
  DiskTree disk;
  addPhotoshop(registry, "190.0", kScratch + "\\Gone\\Plug-ins", std::nullopt);
  addPhotoshop(registry, "180.0", kScratch + "\\PS 2024\\Plug-ins",
               kScratch + "\\PS 2024");
  disk.addProgram(widened(kScratch + "\\PS 2024\\Photoshop.exe"),
                  IMAGE_FILE_MACHINE_AMD64);
  const Outcome outcome = run("Photoshop", "yes");
  EXPECT_EQ(outcome.installPath, folder(kScratch + "\\Gone\\Plug-ins"));
  EXPECT_EQ(outcome.probes.size(), 1u);
}

// A folder where the program should be, or a disk that cannot tell, is no
// evidence that the program is gone.
TEST(VerifyInstalled, OnlyAnAbsentProgramFileIsEvidence) {
  RegistryTree registry;
  DiskTree disk;
  addPhotoshop(registry, "190.0", kScratch + "\\PS 2025\\Plug-ins",
               kScratch + "\\PS 2025");
  disk.addFolder(widened(kScratch + "\\PS 2025\\Photoshop.exe"));
  EXPECT_EQ(run("Photoshop", "yes").installPath, kDefault);

  DiskSession session;
  session.host.setParameter("Config", "Editors", "Photoshop");
  session.host.setParameter("Config", "PluginArchitecture", kArchitecture);
  session.host.setParameter("Config", "VerifyInstalled", "yes");
  session.disk.setInjector([](const FileCall&) -> std::optional<DWORD> {
    return ERROR_ACCESS_DENIED;
  });
  session.startRunEnd();
  EXPECT_EQ(session.installPath(), folder(kScratch + "\\PS 2025\\Plug-ins"));
}

TEST(VerifyInstalled, TheSharedFolderNeedsAPhotoshopFromCcThatStands) {
  RegistryTree registry;
  DiskTree disk;
  registry.replaceSystemValue(HKEY_LOCAL_MACHINE, pxtest::kWindowsKey,
                              "CommonFilesDir", REG_SZ,
                              std::string("C:\\Common") + '\0', kView);
  addPhotoshop(registry, "190.0", kScratch + "\\PS 2025\\Plug-ins",
               kScratch + "\\PS 2025");
  addPhotoshop(registry, "70.0", kScratch + "\\CC\\Plug-ins",
               kScratch + "\\CC");
  addPhotoshop(registry, "60.0", kScratch + "\\CS6\\Plug-ins",
               kScratch + "\\CS6");
  disk.addProgram(widened(kScratch + "\\CS6\\Photoshop.exe"),
                  IMAGE_FILE_MACHINE_AMD64);
  const std::string editors = "Photoshop, Photoshop shared folder";
  const std::string shared = folder("C:\\Common\\Adobe\\Plug-Ins\\CC");
  EXPECT_EQ(run(editors, std::nullopt).installPath, shared);
  const Outcome verified = run(editors, "yes");
  EXPECT_EQ(verified.paths,
            folder(kScratch + "\\CS6\\Plug-ins") + "\r\n" + kDefault);

  disk.addProgram(widened(kScratch + "\\CC\\Photoshop.exe"),
                  IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(run(editors, "yes").paths,
            shared + "\r\n" + folder(kScratch + "\\CC\\Plug-ins") + "\r\n" +
                folder(kScratch + "\\CS6\\Plug-ins") + "\r\n" + kDefault);
}

// A server's share, the device and long-path forms and relative paths are
// never looked at: the candidate stands by the registry alone.
TEST(SafeProbes, OnlyALocalDrivesPathIsLookedAt) {
  const char* const unsafe[] = {
      "\\\\server\\share\\Photoshop",
      "\\\\?\\C:\\Photoshop",
      "\\\\.\\C:\\Photoshop",
      "//server/share/Photoshop",
      "Photoshop",
      "\\Photoshop",
      "C:Photoshop",
  };
  for (const char* applicationPath : unsafe) {
    SCOPED_TRACE(applicationPath);
    RegistryTree registry;
    addPhotoshop(registry, "190.0", kScratch + "\\PS\\Plug-ins",
                 std::string(applicationPath));
    for (const char* architecture : {kArchitecture, "arm64"}) {
      const Outcome outcome =
          run("Photoshop", "yes", architecture, IMAGE_FILE_MACHINE_ARM64);
      EXPECT_TRUE(outcome.probes.empty()) << architecture;
      // For arm64 a version whose program is not known is no ARM64 one.
      EXPECT_EQ(outcome.installPath, architecture == std::string("arm64")
                                         ? kDefault
                                         : folder(kScratch + "\\PS\\Plug-ins"));
    }
  }
}

std::string narrowed(const std::wstring& ascii) {
  return std::string(ascii.begin(), ascii.end());
}

// Each is a candidate when its folder is there, for x64 only, at its
// version: Affinity (3) above Photoshop 2 above Affinity Photo (1).
TEST(FoldersOnDisk, AffinityPhotoAndAffinityWhenTheirFoldersAreThere) {
  RegistryTree registry;
  addPhotoshop(registry, "2.0", kScratch + "\\PS 2", std::nullopt,
               RegistryView::k32Bit);
  addPhotoshop(registry, "2.0", kScratch + "\\PS 2", std::nullopt,
               RegistryView::k64Bit);
  const std::string editors = "Photoshop, Affinity Photo, Affinity";
  const std::string ps2 = folder(kScratch + "\\PS 2");
  EXPECT_EQ(run(editors, std::nullopt).paths, ps2 + "\r\n" + kDefault)
      << "neither folder there";
  DiskTree disk;
  disk.addFolder(affinityPhotoFolder());
  const std::string photo = folder(narrowed(affinityPhotoFolder()));
  disk.addFolder(affinityFolder());
  const std::string affinity = folder(narrowed(affinityFolder()));
  const Outcome both = run(editors, std::nullopt);
  const Outcome x86 = run(editors, std::nullopt, "x86");
  EXPECT_EQ(x86.paths, ps2 + "\r\n" + kDefault);
  EXPECT_TRUE(x86.probes.empty());
  if (!kWindows64) {
    EXPECT_EQ(both.paths, ps2 + "\r\n" + kDefault);
    return;
  }
  EXPECT_EQ(both.paths,
            affinity + "\r\n" + ps2 + "\r\n" + photo + "\r\n" + kDefault);
  ASSERT_EQ(both.probes.size(), 2u);
  EXPECT_EQ(both.probes[0].path, affinityPhotoFolder());
  EXPECT_EQ(run("Affinity Photo", std::nullopt).installPath, photo);
  EXPECT_EQ(run("affinity", std::nullopt).installPath, affinity);
}

TEST(FoldersOnDisk, AFileWhereTheFolderShouldBeIsNone) {
  if (!kWindows64) GTEST_SKIP() << "no 64-bit Windows";
  DiskTree disk;
  disk.addFile(affinityFolder(), "");
  EXPECT_EQ(run("Affinity", std::nullopt).installPath, kDefault);
}

// On an ARM64 Windows each 64-bit Photoshop is offered by its program's
// processor: ARM64 to arm64 plug-ins, x64 (run emulated) and unknown to
// x64 ones.
TEST(Arm64Windows, AVersionIsOfferedByItsProgramsProcessor) {
  if (!kWindows64) GTEST_SKIP() << "no 64-bit Windows";
  RegistryTree registry;
  DiskTree disk;
  addPhotoshop(registry, "190.0", kScratch + "\\PS arm\\Plug-ins",
               kScratch + "\\PS arm");
  disk.addProgram(widened(kScratch + "\\PS arm\\Photoshop.exe"),
                  IMAGE_FILE_MACHINE_ARM64);
  addPhotoshop(registry, "180.0", kScratch + "\\PS x64\\Plug-ins",
               kScratch + "\\PS x64");
  disk.addProgram(widened(kScratch + "\\PS x64\\Photoshop.exe"),
                  IMAGE_FILE_MACHINE_AMD64);
  addPhotoshop(registry, "170.0", kScratch + "\\PS unknown\\Plug-ins",
               std::nullopt);
  const std::string arm = folder(kScratch + "\\PS arm\\Plug-ins");
  const std::string x64 = folder(kScratch + "\\PS x64\\Plug-ins");
  const std::string unknown = folder(kScratch + "\\PS unknown\\Plug-ins");
  const USHORT arm64 = IMAGE_FILE_MACHINE_ARM64;

  const Outcome forArm = run("Photoshop", std::nullopt, "arm64", arm64);
  EXPECT_EQ(forArm.paths, arm + "\r\n" + kDefault);
  // Without VerifyInstalled, only the header: open, read, close.
  std::vector<FileFunction> functions;
  for (const FileCall& call : forArm.probes) functions.push_back(call.function);
  EXPECT_EQ(functions,
            (std::vector<FileFunction>{
                FileFunction::kCreateFile, FileFunction::kReadFile,
                FileFunction::kCloseHandle, FileFunction::kCreateFile,
                FileFunction::kReadFile, FileFunction::kCloseHandle}));
  const FileCall& open = forArm.probes[0];
  EXPECT_EQ(open.access, static_cast<DWORD>(GENERIC_READ));
  EXPECT_EQ(open.share, static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE |
                                           FILE_SHARE_DELETE));
  EXPECT_EQ(open.disposition, static_cast<DWORD>(OPEN_EXISTING));
  EXPECT_EQ(forArm.probes[1].bytesAsked, 1024u);

  // The mend holds without VerifyInstalled.
  EXPECT_EQ(run("Photoshop", std::nullopt, "x64", arm64).paths,
            x64 + "\r\n" + unknown + "\r\n" + kDefault);
  EXPECT_EQ(run("Photoshop", "yes", "x64", arm64).probes.size(), 2u + 2 * 3);

  // Elsewhere an x64 plug-in gets every 64-bit Photoshop, unread, and an
  // ARM64 one none.
  const Outcome x64Elsewhere = run("Photoshop", std::nullopt, "x64");
  EXPECT_EQ(x64Elsewhere.paths,
            arm + "\r\n" + x64 + "\r\n" + unknown + "\r\n" + kDefault);
  EXPECT_TRUE(x64Elsewhere.probes.empty());
  const Outcome armElsewhere = run("Photoshop", std::nullopt, "arm64");
  EXPECT_EQ(armElsewhere.installPath, kDefault);
  EXPECT_TRUE(armElsewhere.probes.empty());
}

// On ARM64, an ARM64 plug-in has no place in editors without an ARM64
// build, nor in those that load x64 plug-ins only.
TEST(Arm64Windows, EditorsWithoutAnArm64BuildAreNotRead) {
  if (!kWindows64) GTEST_SKIP() << "no 64-bit Windows";
  RegistryTree registry;
  registry.setString(HKEY_LOCAL_MACHINE, pxtest::kElements + "24.0\\PluginPath",
                     "", "C:\\PSE", RegistryView::k64Bit);
  DiskTree disk;
  disk.addFolder(affinityPhotoFolder());
  DiskSession session;
  session.host.setParameter("Config", "Editors",
                            "Photoshop Elements, Paint Shop Pro, PhotoLine, "
                            "PhotoPlus, Affinity Photo, Affinity");
  session.host.setParameter("Config", "PluginArchitecture", "arm64");
  session.disk.setNativeMachine(IMAGE_FILE_MACHINE_ARM64);
  session.startRunEnd();
  EXPECT_EQ(session.installPath(), kDefault);
  EXPECT_EQ(pxtest::openedKeyPaths(session.registry),
            std::vector<std::string>{"HKCU\\Software\\PxTest"});
  EXPECT_TRUE(session.disk.calls().empty());
}

}  // namespace
