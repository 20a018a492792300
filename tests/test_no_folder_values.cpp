// Recorded folders and earlier installations that no plug-in folder is:
// through the shipped DLL, each such value is passed over as if absent, in
// the classic search, in today's and for the earlier installation.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxtest::kProductSuffix;
using pxtest::RegistryTree;

const std::string kPhotoshopKey = "Software\\Adobe\\Photoshop";
const std::string kEarlierKey = "Software\\PxTest";

std::string sz(const std::string& text) { return text + '\0'; }

const std::string kLongestFolder =
    "C:\\" + std::string(pxtest::kLongestFolder - 3, 'f');

struct ValueCase {
  const char* label;
  DWORD type;
  std::string bytes;
  // The folder it records, or none where no folder can be what it holds.
  std::optional<std::string> folder;
};

const ValueCase kValues[] = {
    {"text", REG_SZ, sz("C:\\Folder"), "C:\\Folder"},
    {"expandable text, kept as stored", REG_EXPAND_SZ,
     sz("%ProgramFiles%\\Folder"), "%ProgramFiles%\\Folder"},
    {"a list's first text", REG_MULTI_SZ, sz("C:\\First") + sz("C:\\Second"),
     "C:\\First"},
    {"binary data that is text", REG_BINARY, pxtest::utf16Bytes("C:\\Binary"),
     "C:\\Binary"},
    {"untyped data that is text", REG_NONE,
     pxtest::utf16Bytes("C:\\Untyped") + "\0\0", "C:\\Untyped"},
    {"binary data of 8-bit text, no UTF-16 folder", REG_BINARY, "C:\\Binary",
     std::nullopt},
    {"a folder with blanks and forward slashes", REG_SZ,
     sz("D:/Program Files (x86)/Folder"), "D:/Program Files (x86)/Folder"},
    {"a network folder", REG_SZ, sz("\\\\server\\share\\Plug-ins"),
     "\\\\server\\share\\Plug-ins"},
    {"a doubled backslash", REG_SZ, sz("C:\\Plug-ins\\\\Filters"),
     "C:\\Plug-ins\\\\Filters"},
    {"a folder of the longest length", REG_SZ, sz(kLongestFolder),
     kLongestFolder},
    {"a folder one character longer", REG_SZ, sz(kLongestFolder + "f"),
     std::nullopt},
    {"a relative folder", REG_SZ, sz("Plugins"), std::nullopt},
    {"a relative folder going up", REG_SZ, sz("..\\..\\Windows"), std::nullopt},
    {"a folder of the current drive", REG_SZ, sz("\\Plugins"), std::nullopt},
    {"a drive without a backslash", REG_SZ, sz("C:Plugins"), std::nullopt},
    {"a folder going up", REG_SZ,
     sz("C:\\Users\\Public\\..\\..\\Windows\\System32"), std::nullopt},
    {"a folder of its own", REG_SZ, sz("C:\\Plug-ins\\.\\x"), std::nullopt},
    {"a device path", REG_SZ, sz("\\\\.\\C:\\Windows"), std::nullopt},
    {"a Win32 namespace path", REG_SZ, sz("\\\\?\\C:\\Plug-ins"), std::nullopt},
    {"an NT namespace path", REG_SZ, sz("\\??\\C:\\Plug-ins"), std::nullopt},
    {"a server without a share", REG_SZ, sz("\\\\server"), std::nullopt},
    {"an alternate data stream", REG_SZ, sz("C:\\Windows\\System32:ads"),
     std::nullopt},
    {"a trailing dot", REG_SZ, sz("C:\\Plug-ins."), std::nullopt},
    {"a trailing blank", REG_SZ, sz("C:\\Plug-ins "), std::nullopt},
    {"a device name", REG_SZ, sz("C:\\x\\NUL"), std::nullopt},
    {"a device name with an extension", REG_SZ, sz("C:\\x\\com1.txt\\y"),
     std::nullopt},
    {"the console", REG_SZ, sz("CON"), std::nullopt},
    {"a number", REG_DWORD, std::string("ABC\0", 4), std::nullopt},
    {"a number that is a control character", REG_DWORD,
     std::string("\x05\0\0\0", 4), std::nullopt},
    {"a big-endian number", REG_DWORD_BIG_ENDIAN, "ABCD", std::nullopt},
    {"a 64-bit number", REG_QWORD, std::string("C:\\Q\0\0\0\0", 8),
     std::nullopt},
    {"the empty text", REG_SZ, sz(""), std::nullopt},
    {"characters the code page lacks, read as ?", REG_SZ,
     sz("C:\\???\\Plug-ins"), std::nullopt},
    {"a control character", REG_SZ, sz("C:\\Plug\x01ins"), std::nullopt},
    {"a tab", REG_EXPAND_SZ, sz("C:\\Plug\tins"), std::nullopt},
    {"a control character in binary data", REG_BINARY,
     std::string("\x05\0\0\0", 4), std::nullopt},
    {"an asterisk", REG_SZ, sz("C:\\Plug*ins"), std::nullopt},
    {"a quotation mark", REG_SZ, sz("\"C:\\Plug-ins\""), std::nullopt},
    {"angle brackets", REG_SZ, sz("C:\\<Plug-ins>"), std::nullopt},
    {"a bar", REG_MULTI_SZ, sz("C:\\Plug|ins") + sz(""), std::nullopt},
};

enum class Place { kFirstReleaseSearch, kTodaysSearch, kEarlierInstallation };

struct PlaceCase {
  const char* label;
  Place place;
  // What wins when the value is passed over.
  std::string otherwise;
};

// A Photoshop 8 is found everywhere; today's search also finds version 9's
// folder in the next form of its layout, the PluginPath sub-key.
const PlaceCase kPlaces[] = {
    {"classic search: Photoshop 9's PluginPath", Place::kFirstReleaseSearch,
     "C:\\PS8" + kProductSuffix},
    {"today's search: Photoshop 9's PluginPath value, then its sub-key",
     Place::kTodaysSearch, "C:\\PS9 sub-key" + kProductSuffix},
    {"the earlier installation", Place::kEarlierInstallation,
     "C:\\PS8" + kProductSuffix},
};

TEST(NoFolderValues, WhatNoFolderCanBeIsPassedOverAsIfAbsent) {
  for (const PlaceCase& p : kPlaces) {
    for (const ValueCase& v : kValues) {
      SCOPED_TRACE(std::string(p.label) + ", " + v.label);
      RegistryTree registry;
      registry.alsoRemove(HKEY_CURRENT_USER, kEarlierKey);
      registry.addPhotoshop("8.0", "C:\\PS8");
      registry.setString(HKEY_LOCAL_MACHINE,
                         kPhotoshopKey + "\\9.0\\PluginPath", "",
                         "C:\\PS9 sub-key");
      if (p.place == Place::kEarlierInstallation) {
        registry.setValue(HKEY_CURRENT_USER, kEarlierKey, "InstallDir", v.type,
                          v.bytes);
      } else {
        registry.setValue(HKEY_LOCAL_MACHINE, kPhotoshopKey + "\\9.0",
                          "PluginPath", v.type, v.bytes);
      }
      pxtest::PluginSession session("HKCU\\" + kEarlierKey, "InstallDir",
                                    "C:\\Default");
      if (p.place == Place::kTodaysSearch) {
        session.host.setParameter("Config", "Editors", "Photoshop");
      }
      session.startRunEnd();

      std::string expected = p.otherwise;
      if (v.folder) {
        expected = *v.folder;
        if (p.place != Place::kEarlierInstallation) expected += kProductSuffix;
      }
      EXPECT_EQ(session.installPath(), expected);
      EXPECT_TRUE(session.plugin.boxes().empty());
    }
  }
}

}  // namespace
