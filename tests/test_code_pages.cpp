// The shipped DLL under the ANSI code pages real machines run (932, 950,
// 1251, 1252 and 65001), each test program run once per code page: every
// folder the registry records is InstallPath exactly as the code page
// writes it, or no candidate, never another folder; rules look at
// characters, never at a multi-byte code page's bytes.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/code_page.h"
#include "host/machine_file.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxtest::kProductSuffix;
using pxtest::RegistryTree;

const std::wstring kPhotoshop = L"Software\\Adobe\\Photoshop\\";
const std::string kEarlierKey = "Software\\PxTest";
const std::string kDefault = "C:\\Default";

// Skips a test program run in a code page whose locale could not be made.
class CodePages : public testing::Test {
 protected:
  void SetUp() override {
    const char* wanted = std::getenv("PXPS_CODE_PAGE");
    if (wanted && std::to_string(GetACP()) != wanted) {
      GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not " << wanted
                   << ": its locale (" << std::getenv("LC_ALL")
                   << ") could not be made with localedef";
    }
  }
};

// The folder as the code page writes it, where the code page holds every
// one of its characters as itself: converted there and back unchanged.
std::optional<std::string> exactly(const std::wstring& folder) {
  const UINT codePage = GetACP();
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  char bytes[2048];
  const int length = WideCharToMultiByte(
      codePage, flags, folder.data(), static_cast<int>(folder.size()), bytes,
      sizeof bytes, nullptr, codePage == CP_UTF8 ? nullptr : &defaulted);
  if (length <= 0 || defaulted) return std::nullopt;
  wchar_t back[1024];
  const int backLength =
      MultiByteToWideChar(codePage, 0, bytes, length, back, 1024);
  if (std::wstring(back, static_cast<std::size_t>(backLength)) != folder) {
    return std::nullopt;
  }
  return std::string(bytes, static_cast<std::size_t>(length));
}

struct FolderCase {
  const char* label;
  std::wstring folder;
  // The bytes the folder must be written in, in the code page given; every
  // other code page writes it exactly or offers no candidate.
  UINT codePage;
  std::string bytes;
};

const FolderCase kFolders[] = {
    {"ポ is 83 7C", L"C:\\\x30b5\x30dd\x30fc\x30c8\\Plug-ins", 932,
     "C:\\\x83\x54\x83\x7c\x81\x5b\x83\x67\\Plug-ins"},
    {"竹 is 92 7C", L"C:\\Users\\\x7af9\x5185\\Plug-ins", 932,
     "C:\\Users\\\x92\x7c\x93\xe0\\Plug-ins"},
    {"會 is B7 7C", L"C:\\\x6703\x54e1\\Plug-ins", 950,
     "C:\\\xb7\x7c\xad\xfb\\Plug-ins"},
    {"能 is 94 5C, last", L"C:\\Photoshop\\\x6a5f\x80fd", 932,
     "C:\\Photoshop\\\x8b\x40\x94\x5c"},
    {"功 is A5 5C, last", L"C:\\\x529f\x80fd", 950, "C:\\\xa5\x5c\xaf\xe0"},
    {"umlauts",
     L"C:\\Programme\\Zusatzmodule f\x00fcr Gr\x00f6\x00df"
     L"e",
     1252,
     "C:\\Programme\\Zusatzmodule f\xfcr Gr\xf6\xdf"
     "e"},
    {"Cyrillic", L"C:\\\x0424\x0438\x043b\x044c\x0442\x0440\x044b", 1251,
     "C:\\\xd4\xe8\xeb\xfc\xf2\xf0\xfb"},
    {"fullwidth full stops", L"C:\\Users\\Public\\\xff0e\xff0e\\Windows",
     CP_UTF8, "C:\\Users\\Public\\\xef\xbc\x8e\xef\xbc\x8e\\Windows"},
    {"a character beyond the BMP", L"C:\\\xd83d\xde00", CP_UTF8,
     "C:\\\xf0\x9f\x98\x80"},
};

// Each folder as Photoshop 9's PluginPath, in the classic search and
// with Editors, and as the earlier installation.
TEST_F(CodePages, EveryFolderIsWrittenExactlyOrIsNoCandidate) {
  for (const FolderCase& c : kFolders) {
    for (const int place : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.label) + ", place " + std::to_string(place));
      RegistryTree registry;
      registry.alsoRemove(HKEY_CURRENT_USER, kEarlierKey);
      if (place == 2) {
        registry.setText(HKEY_CURRENT_USER, L"Software\\PxTest", L"InstallDir",
                         c.folder);
      } else {
        registry.setText(HKEY_LOCAL_MACHINE, kPhotoshop + L"9.0", L"PluginPath",
                         c.folder);
      }
      pxtest::PluginSession session("HKCU\\" + kEarlierKey, "InstallDir",
                                    kDefault);
      if (place == 1)
        session.host.setParameter("Config", "Editors", "Photoshop");
      session.startRunEnd();

      std::optional<std::string> written = exactly(c.folder);
      if (GetACP() == c.codePage) {
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, c.bytes);
      }
      std::string expected = kDefault;
      if (written) expected = *written + (place == 2 ? "" : kProductSuffix);
      EXPECT_EQ(session.installPath(), expected);
      EXPECT_TRUE(session.plugin.boxes().empty());
    }
  }
}

// The installer's own text comes back byte for byte: in 932, 87 90 and
// 81 E0 are both U+2252, which converts back to 81 E0 alone.
TEST_F(CodePages, TheDefaultAndTheEarlierInstallationsKeyAreTheInstallersText) {
  std::string defaultPath = "C:\\\x87\x90";
  std::string keyName = "\x90\xbb\x95\x69";  // 製品 in 932
  if (GetACP() != 932) {
    defaultPath = "C:\\Default \xc3";
    keyName = "Product \xc3";
  }
  const std::wstring wideKey = pxhost::utf16FromAnsi(keyName);
  RegistryTree registry;
  registry.alsoRemove(HKEY_CURRENT_USER, kEarlierKey);
  {
    pxtest::PluginSession session("HKCU\\" + kEarlierKey + "\\" + keyName,
                                  "InstallDir", defaultPath);
    session.host.setParameter("Config", "PathListVariable", "Folders");
    session.startRunEnd();
    EXPECT_EQ(session.installPath(), defaultPath);
    EXPECT_EQ(session.host.variable("Folders"), defaultPath);
  }

  registry.setText(HKEY_CURRENT_USER, L"Software\\PxTest\\" + wideKey,
                   L"InstallDir", L"D:\\Earlier");
  pxtest::PluginSession earlier("HKCU\\" + kEarlierKey + "\\" + keyName,
                                "InstallDir", defaultPath);
  earlier.startRunEnd();
  EXPECT_EQ(earlier.installPath(), "D:\\Earlier");
}

// A version key's name of 255 characters, 761 bytes in UTF-8, is read like
// any other and ends no enumeration; ア (83 41) and ヂ (83 61) are two
// folders, whatever their bytes' case.
TEST_F(CodePages, LongNamesAndLookAlikeBytesAreCharacters) {
  RegistryTree registry;
  const std::wstring longName = L"1 " + std::wstring(253, L'\x30a2');
  registry.setText(HKEY_LOCAL_MACHINE, kPhotoshop + longName, L"PluginPath",
                   L"C:\\X\\\x30a2");
  registry.setText(HKEY_LOCAL_MACHINE, kPhotoshop + L"2.0", L"PluginPath",
                   L"C:\\X\\\x30c2");
  pxtest::PluginSession session("HKCU\\" + kEarlierKey, "InstallDir", kDefault);
  session.host.setParameter("Config", "Editors", "Photoshop");
  session.host.setParameter("Config", "PathListVariable", "Folders");
  session.startRunEnd();
  const auto first = exactly(L"C:\\X\\\x30c2");
  const auto second = exactly(L"C:\\X\\\x30a2");
  std::string expected;
  for (const auto& folder : {first, second}) {
    if (folder) expected += *folder + kProductSuffix + "\r\n";
  }
  EXPECT_EQ(session.host.variable("Folders"), expected + kDefault);
}

// Folders of random characters: DBCS characters whose second byte is 5C or
// 7C, fullwidth forms, surrogate pairs and halves of them, letters of every
// code page tested; each in the list exactly, or not at all.
TEST_F(CodePages, GeneratedFoldersAreWrittenExactlyOrAreNone) {
  static const wchar_t kCharacters[] = {
      L'a',      L'Z',      L'_',      L'-',      L' ',      L'\x30dd',
      L'\x7af9', L'\x80fd', L'\x6a5f', L'\x30bd', L'\x8868', L'\x6703',
      L'\x529f', L'\x5341', L'\xff0e', L'\xff21', L'\xff3c', L'\x00fc',
      L'\x00df', L'\x0416', L'\x044f', L'\x03a9', L'\x20ac', L'\x2252',
      L'\xd83d', L'\xde00', L'\x00a5', L'\x30fb'};
  const unsigned seed = std::random_device{}();
  std::printf("code page %u: generated folders, seed %u\n", GetACP(), seed);
  std::mt19937 random(seed);
  const auto pick = [&](std::size_t below) {
    return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
  };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " +
                 std::to_string(round));
    RegistryTree registry;
    std::vector<std::wstring> folders;
    for (int i = 0; i < 30; ++i) {
      std::wstring folder = L"C:\\" + std::to_wstring(i) + L"\\";
      const std::size_t length = 1 + pick(12);
      for (std::size_t k = 0; k < length; ++k) {
        folder += kCharacters[pick(std::size(kCharacters))];
      }
      // A name ends in no blank, which no folder does.
      folder += L'x';
      folders.push_back(folder);
      registry.setText(HKEY_LOCAL_MACHINE,
                       kPhotoshop + std::to_wstring(100 + i) + L".0",
                       L"PluginPath", folder);
    }
    pxtest::PluginSession session("HKCU\\" + kEarlierKey, "InstallDir",
                                  kDefault);
    session.host.setParameter("Config", "Editors", "Photoshop");
    session.host.setParameter("Config", "PathListVariable", "Folders");
    session.startRunEnd();
    std::string expected;
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
      if (const auto written = exactly(*folder)) {
        expected += *written + kProductSuffix + "\r\n";
      }
    }
    EXPECT_EQ(session.host.variable("Folders"), expected + kDefault);
    EXPECT_TRUE(session.plugin.boxes().empty());
  }
}

}  // namespace
