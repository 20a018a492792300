// The example NSIS installer's pages driven as a person drives them, in a
// Windows whose windows are drawn nowhere: on a machine with more folders
// than its page has room for, the page still offers every one, the best
// ones checked, and installs into those left checked.

#include <gtest/gtest.h>
#include <windows.h>

// Needs windows.h before it.
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "host/code_page.h"
#include "host/windows_path.h"
#include "nsis/find_call.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/example_installer.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxhost::utf8FromUtf16;
using pxps::nsis::FindAnswer;
using pxtest::copyIn;
using pxtest::exists;

constexpr int kPhotoshops = 30;
constexpr DWORD kPageTimeoutMs = 120'000;

// Asks until the answer is a window, for as long as a page may take.
HWND waitFor(const std::function<HWND()>& ask) {
  const ULONGLONG until = GetTickCount64() + kPageTimeoutMs;
  for (;;) {
    if (const HWND window = ask()) return window;
    if (GetTickCount64() > until) return nullptr;
    Sleep(100);
  }
}

struct WindowSearch {
  DWORD processId;
  const wchar_t* windowClass;
  HWND found = nullptr;
};

BOOL CALLBACK takeIfOfClass(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t windowClass[32] = {};
  GetClassNameW(window, windowClass, 32);
  if (owner != search.processId ||
      std::wstring(windowClass) != search.windowClass) {
    return TRUE;
  }
  search.found = window;
  return FALSE;
}

// The installer's own dialog: the top-level dialog of its process.
HWND dialogOf(DWORD processId) {
  WindowSearch search{processId, L"#32770"};
  EnumWindows(takeIfOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The page's list of folders.
HWND listIn(HWND dialog, DWORD processId) {
  WindowSearch search{processId, WC_LISTVIEWW};
  EnumChildWindows(dialog, takeIfOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The Next button, as a click on it tells the dialog, once the page has
// enabled it: a click on a disabled button is lost, as a person's would be.
void next(HWND dialog) {
  const HWND button = GetDlgItem(dialog, IDOK);
  waitFor([&] { return IsWindowEnabled(button) ? button : nullptr; });
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

bool isChecked(HWND list, int line) {
  return ListView_GetItemState(list, line, LVIS_STATEIMAGEMASK) ==
         INDEXTOSTATEIMAGEMASK(2);
}

class FolderPage : public ::testing::Test {
 protected:
  FolderPage() {
    registry_.alsoRemove(HKEY_CURRENT_USER, "Software\\Example Filters");
    registry_.alsoRemove(HKEY_LOCAL_MACHINE,
                         "Software\\Microsoft\\Windows\\CurrentVersion\\"
                         "Uninstall\\Example Filters Sharpen");
    // More Photoshops than a page has lines for, each folder on the disk.
    for (int i = 0; i < kPhotoshops; ++i) {
      const std::string folder = "C:\\PS " + std::to_string(i);
      CreateDirectoryA(folder.c_str(), nullptr);
      CreateDirectoryA((folder + "\\Plug-ins").c_str(), nullptr);
      registry_.addPhotoshop(std::to_string(10 + i) + ".0",
                             folder + "\\Plug-ins");
    }
    for (const pxtest::ExampleBuild& build : builds_) {
      found_.push_back(pxtest::searchedAsTheExampleAsks(build));
    }
  }

  // The uninstaller, in place, removes every copy made.
  ~FolderPage() override {
    const std::wstring folder = builds_.front().defaultFolder;
    const std::wstring uninstaller = folder + L"\\Uninstall.exe";
    if (!exists(uninstaller)) return;
    try {
      pxtest::runProcessUtf8(utf8FromUtf16(uninstaller), {},
                             "/S _?=" + utf8FromUtf16(folder), 300);
    } catch (const std::exception& failure) {
      ADD_FAILURE() << failure.what();
    }
    DeleteFileW(uninstaller.c_str());
    RemoveDirectoryW(folder.c_str());
  }

  pxtest::RegistryTree registry_;
  // Both, in the order of the page: this Windows is a 64-bit one.
  const std::vector<pxtest::ExampleBuild> builds_ = pxtest::exampleBuilds();
  std::vector<FindAnswer> found_;
};

TEST_F(FolderPage, OffersEveryFolderWhenMoreThanFit) {
  std::size_t lines = 0;
  for (const FindAnswer& answer : found_) lines += answer.lines.size();
  ASSERT_GT(found_[0].lines.size(), static_cast<std::size_t>(kPhotoshops));

  std::wstring commandLine =
      L"\"" +
      pxhost::utf16FromAnsi(pxhost::windowsPathFor(PXPS_EXAMPLE_INSTALLER)) +
      L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr,
                             FALSE, 0, nullptr, nullptr, &startup, &process));
  // Ended by its Close button, or killed when a step failed or it hung.
  struct Ending {
    PROCESS_INFORMATION& process;
    ~Ending() {
      if (::testing::Test::HasFailure()) {
        TerminateProcess(process.hProcess, ERROR_TIMEOUT);
      }
      if (WaitForSingleObject(process.hProcess, kPageTimeoutMs) !=
          WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, ERROR_TIMEOUT);
        ADD_FAILURE() << "the installer had not ended: killed";
      }
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  } ending{process};

  const HWND dialog = waitFor([&] { return dialogOf(process.dwProcessId); });
  ASSERT_TRUE(dialog) << "no installer dialog";
  next(dialog);  // past the components, both builds chosen
  const HWND list =
      waitFor([&] { return listIn(dialog, process.dwProcessId); });
  ASSERT_TRUE(list) << "no list of folders on the page";

  // Every folder of both builds, a page of them visible, the list scrolling
  // to the others; the best of each build checked.
  ASSERT_EQ(static_cast<std::size_t>(ListView_GetItemCount(list)), lines);
  EXPECT_LT(static_cast<std::size_t>(ListView_GetCountPerPage(list)), lines);
  const int firstX64 = static_cast<int>(found_[0].lines.size());
  for (int line = 0; line < static_cast<int>(lines); ++line) {
    EXPECT_EQ(isChecked(list, line), line == 0 || line == firstX64)
        << "line " << line;
  }

  // The last 32-bit line, out of sight, checked from the keyboard too.
  const int lastX86 = firstX64 - 1;
  SendMessageW(list, WM_KEYDOWN, VK_END, 0);
  for (int line = static_cast<int>(lines) - 1; line > lastX86; --line) {
    SendMessageW(list, WM_KEYDOWN, VK_UP, 0);
  }
  SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_TRUE(isChecked(list, lastX86));

  next(dialog);  // install
  const std::wstring lastFolder = found_[0].lines.back().folder;
  const HWND done = waitFor([&] {
    return exists(copyIn(lastFolder, builds_[0])) ? dialog : nullptr;
  });
  ASSERT_TRUE(done) << "nothing installed";
  // Close, once the install has ended and enabled the button; the copies of
  // both builds are all made when the installer has ended.
  next(dialog);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kPageTimeoutMs),
            WAIT_OBJECT_0)
      << "the installer did not close";

  for (std::size_t b = 0; b < found_.size(); ++b) {
    const auto& folders = found_[b].lines;
    for (std::size_t k = 0; k < folders.size(); ++k) {
      const bool chosen = k == 0 || (b == 0 && k + 1 == folders.size());
      EXPECT_EQ(exists(copyIn(folders[k].folder, builds_[b])), chosen)
          << utf8FromUtf16(folders[k].folder);
    }
  }
}

}  // namespace
