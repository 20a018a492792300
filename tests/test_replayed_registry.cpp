// A replayed machine answers the plug-in's four registry calls (the wide
// ones) as the real registry does once the same export is imported into it: the
// same views, access rules, order of sub-keys, sizes and result codes, call for
// call.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "host/code_page.h"
#include "host/machine_file.h"
#include "host/machine_replay.h"
#include "host/registry_view.h"
#include "host/replayed_registry.h"
#include "tests/fixtures/regedit_import.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/fixtures/shipped_dll.h"

namespace {

// As a 64-bit Windows exports it. Sub-keys are listed out of order, and
// one key and one value are written and then removed.
const char kMachine[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\PxReplay\\Editor]\r\n"
    "\"Folder\"=\"64-bit view\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\PxReplay\\Editor]\r\n"
    "\"Folder\"=\"32-bit view\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay]\r\n"
    "@=\"the default\"\r\n"
    "\"Text\"=\"C:\\\\Caf\xC3\xA9 \xE2\x98\x83\"\r\n"
    "\"Number\"=dword:0000002a\r\n"
    "\"Expand\"=hex(2):25,00,50,00,25,00,5c,00,\\\r\n"
    "  78,00,00,00\r\n"
    "\"NoNul\"=hex(1):61,00,62,00\r\n"
    "\"Binary\"=hex:01,02,03\r\n"
    "\"Empty\"=\"\"\r\n"
    "\"Removed\"=\"x\"\r\n"
    "\"Removed\"=-\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\b]\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\Z]\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\A]\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\_x]\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\9]\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\10]\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\a1]\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\\xC3\xA9t\xC3\xA9]\r\n"
    "[HKEY_CURRENT_USER\\Software\\PxReplay\\Gone\\Below]\r\n"
    "[-HKEY_CURRENT_USER\\Software\\PxReplay\\Gone]\r\n";

// The transcript names keys and values in the ANSI code page; both
// registries are asked through the wide functions.
class Registry {
 public:
  virtual ~Registry() = default;
  virtual LONG open(HKEY parent, const wchar_t* path, REGSAM access,
                    HKEY* key) = 0;
  virtual LONG enumKey(HKEY key, DWORD index, wchar_t* name, DWORD* size) = 0;
  virtual LONG query(HKEY key, const wchar_t* name, DWORD* type, BYTE* data,
                     DWORD* size) = 0;
  virtual LONG close(HKEY key) = 0;
};

class RealRegistry : public Registry {
  LONG open(HKEY parent, const wchar_t* path, REGSAM access,
            HKEY* key) override {
    return RegOpenKeyExW(parent, path, 0, access, key);
  }
  LONG enumKey(HKEY key, DWORD index, wchar_t* name, DWORD* size) override {
    return RegEnumKeyExW(key, index, name, size, nullptr, nullptr, nullptr,
                         nullptr);
  }
  LONG query(HKEY key, const wchar_t* name, DWORD* type, BYTE* data,
             DWORD* size) override {
    return RegQueryValueExW(key, name, nullptr, type, data, size);
  }
  LONG close(HKEY key) override { return RegCloseKey(key); }
};

class Replay : public Registry {
 public:
  explicit Replay(pxhost::ReplayedRegistry& registry) : registry_(registry) {}
  LONG open(HKEY parent, const wchar_t* path, REGSAM access,
            HKEY* key) override {
    return registry_.openKey(parent, path, access, key);
  }
  LONG enumKey(HKEY key, DWORD index, wchar_t* name, DWORD* size) override {
    return registry_.enumKey(key, index, name, size, nullptr, nullptr, nullptr);
  }
  LONG query(HKEY key, const wchar_t* name, DWORD* type, BYTE* data,
             DWORD* size) override {
    return registry_.queryValue(key, name, type, data, size);
  }
  LONG close(HKEY key) override { return registry_.closeKey(key); }

 private:
  pxhost::ReplayedRegistry& registry_;
};

std::wstring wide(const char* ansi) { return pxhost::utf16FromAnsi(ansi); }

std::string hexOf(const BYTE* data, DWORD size) {
  std::string text;
  char byte[4];
  for (DWORD i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    text += byte;
  }
  return text;
}

// The same calls on either registry, each answer one line.
std::vector<std::string> transcript(Registry& registry) {
  std::vector<std::string> lines;
  const auto note = [&](const std::string& label, LONG code,
                        const std::string& more = "") {
    lines.push_back(label + ": " + std::to_string(code) + " " + more);
  };
  const auto open = [&](const std::string& label, HKEY parent, const char* path,
                        REGSAM access) {
    HKEY key = nullptr;
    const LONG code = registry.open(parent, wide(path).c_str(), access, &key);
    note(label, code);
    return code == ERROR_SUCCESS ? key : nullptr;
  };
  const auto queries = [&](const std::string& label, HKEY key,
                           const char* name) {
    DWORD type = 99, size = 0;
    const std::wstring wideName = wide(name);
    note(label + " size",
         registry.query(key, wideName.c_str(), &type, nullptr, &size),
         std::to_string(type) + " " + std::to_string(size));
    BYTE data[512];
    size = sizeof data;
    LONG code = registry.query(key, wideName.c_str(), nullptr, data, &size);
    note(label + " read", code,
         std::to_string(size) + " " + (code ? "" : hexOf(data, size)));
    size = 2;
    code = registry.query(key, wideName.c_str(), nullptr, data, &size);
    note(label + " into 2 bytes", code, std::to_string(size));
  };

  const struct {
    const char* label;
    REGSAM parentView;  // 0: opened from HKLM directly
    REGSAM view;
  } views[] = {
      {"own view", 0, 0},
      {"64-bit view", 0, KEY_WOW64_64KEY},
      {"32-bit view", 0, KEY_WOW64_32KEY},
      {"below a key in the 64-bit view", KEY_WOW64_64KEY, 0},
      {"32-bit view below one in the 64-bit view", KEY_WOW64_64KEY,
       KEY_WOW64_32KEY},
  };
  for (const auto& v : views) {
    HKEY parent = HKEY_LOCAL_MACHINE;
    const char* path = "Software\\PxReplay\\Editor";
    if (v.parentView) {
      parent = open(std::string(v.label) + " parent", HKEY_LOCAL_MACHINE,
                    "Software\\PxReplay", KEY_READ | v.parentView);
      path = "Editor";
    }
    if (const HKEY key = open(v.label, parent, path, KEY_READ | v.view)) {
      queries(v.label, key, "Folder");
      note(std::string(v.label) + " close", registry.close(key));
    }
    if (v.parentView && parent) registry.close(parent);
  }
  if (const HKEY key =
          open("WOW6432Node named", HKEY_LOCAL_MACHINE,
               "Software\\WOW6432Node\\PxReplay\\Editor", KEY_READ)) {
    queries("WOW6432Node named", key, "Folder");
    registry.close(key);
  }

  const HKEY user = open("user key, either view", HKEY_CURRENT_USER,
                         "Software\\PxReplay", KEY_READ | KEY_WOW64_64KEY);
  if (!user) return lines;
  for (DWORD index = 0;; ++index) {
    wchar_t name[64];
    DWORD size = std::size(name);
    const LONG code = registry.enumKey(user, index, name, &size);
    note("sub-key " + std::to_string(index), code,
         code ? "" : pxhost::shownInAnsi(name) + " " + std::to_string(size));
    if (code) break;
  }
  for (DWORD given : {0u, 2u, 3u}) {
    wchar_t name[64] = L"unwritten";
    DWORD size = given;
    const LONG code = registry.enumKey(user, 0, name, &size);
    note("sub-key 0 into " + std::to_string(given), code,
         std::to_string(size) + " " + pxhost::shownInAnsi(name));
  }
  for (const char* name : {"", "Text", "Number", "Expand", "NoNul", "Binary",
                           "Empty", "Missing", "Removed"}) {
    queries(std::string("value \"") + name + "\"", user, name);
  }
  registry.close(user);

  if (const HKEY blind = open("opened for nothing", HKEY_CURRENT_USER,
                              "Software\\PxReplay", 0)) {
    DWORD size = 0;
    note("query without the right",
         registry.query(blind, L"Text", nullptr, nullptr, &size));
    wchar_t name[64];
    size = std::size(name);
    note("enumeration without the right",
         registry.enumKey(blind, 0, name, &size));
    if (const HKEY below = open("open below it", blind, "b", KEY_READ)) {
      registry.close(below);
    }
    registry.close(blind);
  }
  for (const char* path :
       {"Software\\\\PxReplay", "Software\\PxReplay\\", "\\Software\\PxReplay",
        "software\\pxreplay", "Software/PxReplay", "Software\\PxReplay\\Gone",
        "Software\\PxReplay\\\xE9t\xE9", "Software\\PxReplay\\Z\\Missing"}) {
    if (const HKEY key = open(std::string("path ") + path, HKEY_CURRENT_USER,
                              path, KEY_READ)) {
      registry.close(key);
    }
  }
  HKEY root = nullptr;
  note("the empty path", registry.open(HKEY_CURRENT_USER, L"", KEY_READ, &root),
       root == HKEY_CURRENT_USER ? "the root itself" : "another key");
  return lines;
}

TEST(ReplayedRegistry, AnswersAsTheRealOneWithTheSameExportImported) {
  if (GetACP() != 1252) GTEST_SKIP() << "written for code page 1252";
  pxtest::RegistryTree cleanup;
  cleanup.alsoRemove(HKEY_LOCAL_MACHINE, "Software\\PxReplay");
  cleanup.alsoRemove(HKEY_LOCAL_MACHINE, "Software\\WOW6432Node\\PxReplay");
  cleanup.alsoRemove(HKEY_CURRENT_USER, "Software\\PxReplay");
  const std::string file = pxtest::utf16RegFile(kMachine);
  ASSERT_EQ(pxtest::importRegFile(
                pxtest::temporaryFile("pxreplay-machine.reg", file)),
            0u);
  RealRegistry real;
  const std::vector<std::string> expected = transcript(real);

  pxhost::RegistryMachine machine;
  pxhost::readMachineText(file, "machine.reg", machine);
  pxhost::ReplayedRegistry replayed(machine, pxhost::runsOn64BitWindows());
  Replay replay(replayed);
  const std::vector<std::string> answered = transcript(replay);

  ASSERT_EQ(answered.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(answered[i], expected[i]);
  }
  EXPECT_EQ(replayed.openKeys(), 0u);
}

// Any other registry import would read the real registry behind a replay.
TEST(MachineReplay, AnswersEveryRegistryFunctionTheShippedDllImports) {
  const HMODULE dll = LoadLibraryA(pxtest::shippedDllPath().c_str());
  ASSERT_NE(dll, nullptr);
  EXPECT_EQ(pxhost::MachineReplay::unansweredImports(dll),
            std::vector<std::string>{});
  FreeLibrary(dll);
  // This program writes its scratch keys itself.
  const std::vector<std::string> own =
      pxhost::MachineReplay::unansweredImports(GetModuleHandleA(nullptr));
  EXPECT_NE(std::find(own.begin(), own.end(), "RegCreateKeyExA"), own.end());
}

}  // namespace
