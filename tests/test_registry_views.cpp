#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "host/registry_hooks.h"
#include "host/registry_view.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxhost::RegistryCall;
using pxhost::RegistryFunction;
using pxhost::RegistryHooks;
using pxhost::RegistryView;

const char kEditorKey[] = "Software\\PxTest\\Editor";

// The view the hooks name for each call on a machine key is the view the
// call read: each view's copy of one key holds that view's name. Calls are
// made by this program itself, through its own hooked imports.
TEST(RegistryHooks, NameTheViewEachMachineKeyWasReadIn) {
  const bool windows64 = pxhost::runsOn64BitWindows();
  // On a 32-bit Windows the two land on one key, and the last one stays.
  pxtest::RegistryTree registry;
  registry.setString(HKEY_LOCAL_MACHINE, kEditorKey, "Folder",
                     nameOf(RegistryView::k64Bit), RegistryView::k64Bit);
  registry.setString(HKEY_LOCAL_MACHINE, kEditorKey, "Folder",
                     nameOf(RegistryView::k32Bit), RegistryView::k32Bit);
  const RegistryView wide =
      windows64 ? RegistryView::k64Bit : RegistryView::k32Bit;

  const struct {
    const char* label;
    REGSAM parentView;  // 0: the editor key is opened from HKLM directly
    REGSAM view;
    RegistryView expected;
  } cases[] = {
      {"the process's own view", 0, 0, RegistryView::k32Bit},
      {"the 64-bit view asked for", 0, KEY_WOW64_64KEY, wide},
      {"the 32-bit view asked for", 0, KEY_WOW64_32KEY, RegistryView::k32Bit},
      {"below a key in the 64-bit view", KEY_WOW64_64KEY, 0, wide},
      {"the 32-bit view below a key in the 64-bit one", KEY_WOW64_64KEY,
       KEY_WOW64_32KEY, RegistryView::k32Bit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RegistryHooks hooks(GetModuleHandle(nullptr));
    HKEY parent = HKEY_LOCAL_MACHINE;
    std::string path = kEditorKey;
    if (c.parentView) {
      ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\PxTest", 0,
                              KEY_READ | c.parentView, &parent),
                ERROR_SUCCESS);
      path = "Editor";
    }
    HKEY key = nullptr;
    // The wide functions, which the hooks watch, as the module reads.
    ASSERT_EQ(
        RegOpenKeyExW(parent, std::wstring(path.begin(), path.end()).c_str(), 0,
                      KEY_READ | c.view, &key),
        ERROR_SUCCESS);
    wchar_t wideData[64] = {};
    DWORD size = sizeof wideData;
    ASSERT_EQ(RegQueryValueExW(key, L"Folder", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(wideData), &size),
              ERROR_SUCCESS);
    const std::string data(wideData, wideData + std::wcslen(wideData));
    RegCloseKey(key);
    if (parent != HKEY_LOCAL_MACHINE) RegCloseKey(parent);

    EXPECT_EQ(data, nameOf(c.expected)) << "the view the platform read";
    // The editor key's open, query and close, inside the parent's open and
    // close when there is one.
    std::vector<std::optional<RegistryView>> expected(3, c.expected);
    if (c.parentView) {
      expected.insert(expected.begin(), wide);
      expected.push_back(wide);
    }
    std::vector<std::optional<RegistryView>> named;
    for (const RegistryCall& call : hooks.calls()) named.push_back(call.view);
    EXPECT_EQ(named, expected);
  }
}

TEST(RegistryHooks, NameNoViewForTheUsersKeys) {
  pxtest::RegistryTree registry;
  registry.addKey(HKEY_CURRENT_USER, "Software\\PxTest");
  RegistryHooks hooks(GetModuleHandle(nullptr));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\PxTest", 0,
                          KEY_READ | KEY_WOW64_64KEY, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(hooks.calls().size(), 2u);
  for (const RegistryCall& call : hooks.calls()) {
    EXPECT_EQ(call.view, std::nullopt) << nameOf(call.function);
  }
}

}  // namespace
