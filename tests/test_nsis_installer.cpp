// The example NSIS installer, built by makensis, run silently on the sample
// machines: its copies land in exactly the folders the module's own search
// gives for each architecture, its uninstaller leaves none of them, a
// second installation finds the first, a folder or a vendor in any script
// reaches it exactly, and a faulty configuration installs nothing. Every
// wait on an installer has its end: a hung one fails its test.

#include <gtest/gtest.h>
#include <windows.h>

// Needs windows.h before it.
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "host/code_page.h"
#include "host/registry_view.h"
#include "host/windows_path.h"
#include "nsis/find_call.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/example_installer.h"
#include "tests/fixtures/regedit_import.h"
#include "tests/support/pxhost_on_samples.h"

namespace {

using pxps::nsis::FindAnswer;
using pxps::nsis::FoundLine;

using pxhost::utf8FromUtf16;

// The example's vendor, and one named in letters the ANSI code page lacks
// (Cyrillic under 1252), as the second build of the example names it: its
// default folders and its key, where the next installation finds this one,
// are named so too.
const std::wstring kCyrillicVendor =
    pxhost::utf16FromUtf8(PXPS_CYRILLIC_VENDOR).value();

// An installer or uninstaller ends in seconds, under load in a minute or two;
// one that has not after this is hung.
constexpr DWORD kInstallerTimeoutSeconds = 300;

using pxtest::copyIn;
using pxtest::exists;
using pxtest::searchedAsTheExampleAsks;
using Build = pxtest::ExampleBuild;

// The folder and every folder above it.
void makeFolders(const std::wstring& folder) {
  for (std::size_t slash = folder.find(L'\\', 3);;
       slash = folder.find(L'\\', slash + 1)) {
    CreateDirectoryW(folder.substr(0, slash).c_str(), nullptr);
    if (slash == std::wstring::npos) return;
  }
}

std::wstring parentOf(const std::wstring& folder) {
  return folder.substr(0, folder.rfind(L'\\'));
}

// An installer run and waited for, never longer than kInstallerTimeoutSeconds;
// an NSIS installer reads its own options from the raw command line,
// unquoted.
pxtest::ProcessResult runInstaller(const std::string& program,
                                   const std::string& options) {
  return pxtest::runProcessUtf8(program, {}, options, kInstallerTimeoutSeconds);
}

class ExampleInstaller : public pxtest::PxhostOnSamples {
 protected:
  ExampleInstaller() {
    // A 32-bit Windows takes the samples' WOW6432Node keys as they are
    // named.
    registry_.alsoRemove(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\Adobe");
    registry_.alsoRemove(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\Serif");
    for (const std::wstring& vendor :
         {pxtest::kExampleVendor, kCyrillicVendor}) {
      registry_.alsoRemove(HKEY_CURRENT_USER, L"Software\\" + vendor);
      registry_.alsoRemove(HKEY_LOCAL_MACHINE,
                           L"Software\\Microsoft\\Windows\\CurrentVersion\\"
                           L"Uninstall\\" +
                               vendor + L" Sharpen");
    }
  }

  std::vector<Build> builds() const { return pxtest::exampleBuilds(vendor_); }

  // The sample machine, with each editor's folder made on the disk and
  // nothing left of an earlier test's installation.
  void prepare(const std::string& sample) {
    importSample(sample);
    for (const Build& build : builds()) {
      for (const FoundLine& line : searchedAsTheExampleAsks(build).lines) {
        makeFolders(parentOf(line.folder));
        DeleteFileW(copyIn(line.folder, build).c_str());
        RemoveDirectoryW(line.folder.c_str());
      }
    }
    removeUninstaller();
  }

  void removeUninstaller() const {
    const std::wstring folder = builds().front().defaultFolder;
    DeleteFileW((folder + L"\\Uninstall.exe").c_str());
    RemoveDirectoryW(folder.c_str());
  }

  static pxtest::ProcessResult install(const char* installer,
                                       const std::string& options = "/S") {
    return runInstaller(pxhost::windowsPathFor(installer), options);
  }

  // The uninstaller where the example puts it, run in place so that it ends
  // when it is done; run so, it leaves itself to its caller to remove.
  DWORD uninstall() const {
    const std::wstring folder = builds().front().defaultFolder;
    const std::wstring uninstaller = folder + L"\\Uninstall.exe";
    const DWORD status = runInstaller(utf8FromUtf16(uninstaller),
                                      "/S _?=" + utf8FromUtf16(folder))
                             .exitCode;
    removeUninstaller();
    return status;
  }

  // Every folder the search gives a build, with whether it holds the copy.
  static void expectCopies(const Build& build, std::size_t linesWithCopy) {
    const FindAnswer found = searchedAsTheExampleAsks(build);
    ASSERT_TRUE(found.fault.empty()) << utf8FromUtf16(found.fault);
    for (std::size_t k = 0; k < found.lines.size(); ++k) {
      EXPECT_EQ(exists(copyIn(found.lines[k].folder, build)), k < linesWithCopy)
          << utf8FromUtf16(build.architecture) << " line " << k + 1 << ": "
          << utf8FromUtf16(found.lines[k].folder);
    }
  }

  void expectNoCopies(const std::vector<FindAnswer>& before) const {
    const std::vector<Build> each = builds();
    for (std::size_t b = 0; b < each.size(); ++b) {
      for (const FoundLine& line : before[b].lines) {
        EXPECT_FALSE(exists(copyIn(line.folder, each[b])))
            << utf8FromUtf16(line.folder);
        EXPECT_FALSE(exists(line.folder)) << utf8FromUtf16(line.folder);
      }
    }
  }

  std::vector<FindAnswer> searchedForEachBuild() const {
    std::vector<FindAnswer> found;
    for (const Build& build : builds())
      found.push_back(searchedAsTheExampleAsks(build));
    return found;
  }

  std::wstring vendor_ = pxtest::kExampleVendor;
};

class ExampleInstallerOnSample
    : public ExampleInstaller,
      public ::testing::WithParamInterface<const char*> {};

TEST_P(ExampleInstallerOnSample, InstallsIntoTheSearchsFoldersAndUninstalls) {
  prepare(GetParam());
  const std::vector<FindAnswer> before = searchedForEachBuild();

  ASSERT_EQ(install(PXPS_EXAMPLE_INSTALLER).exitCode, 0u);
  // Silent: the best folder of each build, and only that one. The search
  // now finds that folder as the earlier installation's.
  for (std::size_t b = 0; b < builds().size(); ++b) {
    const Build build = builds()[b];
    const FindAnswer after = searchedAsTheExampleAsks(build);
    ASSERT_FALSE(after.lines.empty());
    EXPECT_EQ(after.lines.front().name, L"Earlier installation");
    EXPECT_EQ(after.lines.front().folder, before[b].lines.front().folder);
    for (std::size_t k = 0; k < before[b].lines.size(); ++k) {
      EXPECT_EQ(exists(copyIn(before[b].lines[k].folder, build)), k == 0)
          << utf8FromUtf16(before[b].lines[k].folder);
    }
  }

  // A second installation over the first: into the earlier installation's
  // folder again, and nowhere else.
  ASSERT_EQ(install(PXPS_EXAMPLE_INSTALLER).exitCode, 0u);
  for (const Build& build : builds()) expectCopies(build, 1);

  ASSERT_EQ(uninstall(), 0u);
  expectNoCopies(before);

  // Into every folder found, and out again.
  ASSERT_EQ(install(PXPS_EXAMPLE_INSTALLER, "/S /EVERYFOLDER").exitCode, 0u);
  for (std::size_t b = 0; b < builds().size(); ++b) {
    for (const FoundLine& line : before[b].lines) {
      EXPECT_TRUE(exists(copyIn(line.folder, builds()[b])))
          << utf8FromUtf16(line.folder);
    }
  }
  ASSERT_EQ(uninstall(), 0u);
  expectNoCopies(before);
}

INSTANTIATE_TEST_SUITE_P(Samples, ExampleInstallerOnSample,
                         ::testing::Values("photoshop-and-psp.reg",
                                           "todays-machine.reg",
                                           "two-photoshops.reg",
                                           "nothing-installed.reg"));

TEST_F(ExampleInstaller, FaultyConfigurationInstallsNothing) {
  prepare("todays-machine.reg");
  const std::vector<FindAnswer> before = searchedForEachBuild();
  EXPECT_EQ(install(PXPS_FAULTY_EXAMPLE_INSTALLER).exitCode, 2u);
  expectNoCopies(before);
  EXPECT_FALSE(exists(builds().front().defaultFolder + L"\\Uninstall.exe"));
}

// Folders named in letters the ANSI code page lacks (Cyrillic and Japanese
// under 1252), recorded by two 32-bit Photoshops.
const wchar_t kCyrillicFolder[] = L"C:\\Фильтры\\Photoshop CS5.1\\Plug-ins";
const wchar_t kJapaneseFolder[] = L"C:\\フィルター\\Photoshop CS6\\Plug-ins";

std::string unicodeMachine() {
  const std::wstring adobe =
      pxhost::runsOn64BitWindows()
          ? L"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Adobe"
          : L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Adobe";
  const auto escaped = [](std::wstring path) {
    for (std::size_t at = 0; (at = path.find(L'\\', at)) != std::wstring::npos;
         at += 2) {
      path.insert(at, 1, L'\\');
    }
    return path;
  };
  const std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n[" +
                            adobe + L"\\Photoshop\\55.0]\r\n\"PluginPath\"=\"" +
                            escaped(kCyrillicFolder) + L"\"\r\n\r\n[" + adobe +
                            L"\\Photoshop\\60.0]\r\n\"PluginPath\"=\"" +
                            escaped(kJapaneseFolder) + L"\"\r\n";
  return utf8FromUtf16(text);
}

TEST_F(ExampleInstaller, InstallsIntoFoldersBeyondTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), 1252u);
  prepare("nothing-installed.reg");
  const std::string machine = pxtest::temporaryFile(
      "nsis-unicode.reg", pxtest::utf16RegFile(unicodeMachine()));
  ASSERT_EQ(pxtest::importRegFile(machine), 0u);
  const Build x86 = builds().front();
  const FindAnswer found = searchedAsTheExampleAsks(x86);
  ASSERT_EQ(found.lines.size(), 3u);
  EXPECT_EQ(found.lines[0].folder,
            kJapaneseFolder + std::wstring(L"\\Sharpen"));
  EXPECT_EQ(found.lines[1].folder,
            kCyrillicFolder + std::wstring(L"\\Sharpen"));
  for (const FoundLine& line : found.lines) makeFolders(parentOf(line.folder));

  ASSERT_EQ(install(PXPS_EXAMPLE_INSTALLER, "/S /EVERYFOLDER").exitCode, 0u);
  for (const FoundLine& line : found.lines) {
    EXPECT_TRUE(exists(copyIn(line.folder, x86))) << utf8FromUtf16(line.folder);
  }
  ASSERT_EQ(uninstall(), 0u);
  expectNoCopies(searchedForEachBuild());
}

// The example of a vendor named in Cyrillic under 1252, on a machine with no
// editor: its default folders and the key of its earlier installation are
// named so. It installs into those folders, the next installation finds
// them through that key, and the uninstaller removes every copy.
TEST_F(ExampleInstaller, TakesAVendorBeyondTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), 1252u);
  vendor_ = kCyrillicVendor;
  prepare("nothing-installed.reg");
  const std::vector<FindAnswer> before = searchedForEachBuild();
  ASSERT_EQ(install(PXPS_CYRILLIC_EXAMPLE_INSTALLER).exitCode, 0u);
  for (std::size_t b = 0; b < builds().size(); ++b) {
    const Build build = builds()[b];
    ASSERT_EQ(before[b].lines.size(), 1u);
    EXPECT_EQ(before[b].lines.front().folder, build.defaultFolder);
    EXPECT_TRUE(exists(copyIn(build.defaultFolder, build)))
        << utf8FromUtf16(build.defaultFolder);
    const FindAnswer after = searchedAsTheExampleAsks(build);
    ASSERT_FALSE(after.lines.empty());
    EXPECT_EQ(after.lines.front().name, L"Earlier installation");
    EXPECT_EQ(after.lines.front().folder, build.defaultFolder);
  }
  ASSERT_EQ(install(PXPS_CYRILLIC_EXAMPLE_INSTALLER).exitCode, 0u);
  for (const Build& build : builds()) expectCopies(build, 1);
  ASSERT_EQ(uninstall(), 0u);
  for (const Build& build : builds()) {
    EXPECT_FALSE(exists(copyIn(build.defaultFolder, build)))
        << utf8FromUtf16(build.defaultFolder);
  }
}

// Whether a process of that file name runs in this Windows.
bool isRunning(const wchar_t* fileName) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry)) {
    found = _wcsicmp(entry.szExeFile, fileName) == 0;
  }
  CloseHandle(snapshot);
  return found;
}

// An installer that never ends is killed when the wait runs out, and the
// test that waited is told so, well before the suite's own limit.
TEST(InstallerWait, EndsInAFailureThatSaysSo) {
  const ULONGLONG started = GetTickCount64();
  try {
    pxtest::runProcessUtf8(pxhost::windowsPathFor(PXPS_HUNG_INSTALLER), {},
                           "/S", 2);
    ADD_FAILURE() << "the wait returned as if the installer had ended";
  } catch (const std::runtime_error& failure) {
    EXPECT_NE(std::string(failure.what()).find("had not ended after 2 s"),
              std::string::npos)
        << failure.what();
  }
  EXPECT_LT(GetTickCount64() - started, 60'000u);
  ASSERT_TRUE(isRunning(L"nsis_installer_tests.exe")) << "sees no process";
  EXPECT_FALSE(isRunning(L"HungSetup.exe")) << "left running";
}

}  // namespace
