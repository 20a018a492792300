// Folders as the registry gives them, in UTF-16, judged for an installer in
// each code page real machines run: the rules look at characters, never at
// a multi-byte code page's bytes, and a folder the code page cannot hold
// exactly is none, never a look-alike.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/folder_rule.h"
#include "base/host_text.h"
#include "candidates/plugin_folder.h"
#include "candidates/ps_plug_dir.h"
#include "detect/path_list.h"

namespace {

using pxps::FolderFault;
using pxps::HostText;

struct TextCase {
  const char* label;
  UINT codePage;
  std::wstring folder;
  FolderFault fault;
  std::string bytes;  // as the installer is given it, when it is a folder
};

const TextCase kCases[] = {
    // 0x7C, '|' in ASCII, as the second byte of a character.
    {"ポ is 83 7C", 932, L"C:\\\x30b5\x30dd\x30fc\x30c8\\Plug-ins",
     FolderFault::kNone, "C:\\\x83\x54\x83\x7c\x81\x5b\x83\x67\\Plug-ins"},
    {"竹 is 92 7C", 932, L"C:\\Users\\\x7af9\x5185", FolderFault::kNone,
     "C:\\Users\\\x92\x7c\x93\xe0"},
    {"會 is B7 7C", 950, L"C:\\\x6703\x54e1\\Plug-ins", FolderFault::kNone,
     "C:\\\xb7\x7c\xad\xfb\\Plug-ins"},
    // 0x5C, '\' in ASCII, as the last byte: no trailing separator.
    {"能 is 94 5C", 932, L"C:\\Photoshop\\\x6a5f\x80fd", FolderFault::kNone,
     "C:\\Photoshop\\\x8b\x40\x94\x5c"},
    {"功 is A5 5C", 950, L"C:\\\x529f\x80fd", FolderFault::kNone,
     "C:\\\xa5\x5c\xaf\xe0"},
    {"Cyrillic in 1251", 1251, L"C:\\\x0424\x0438\x043b\x044c\x0442\x0440",
     FolderFault::kNone, "C:\\\xd4\xe8\xeb\xfc\xf2\xf0"},
    {"a character beyond the BMP in UTF-8", CP_UTF8, L"C:\\\xd83d\xde00",
     FolderFault::kNone, "C:\\\xf0\x9f\x98\x80"},
    // Best fit would make another folder of these.
    {"umlauts in 932", 932,
     L"C:\\Zusatzmodule f\x00fcr Gr\x00f6\x00df"
     L"e",
     FolderFault::kNotHeld, ""},
    {"umlauts in 1251", 1251,
     L"D:\\Filters\\Gr\x00f6\x00df"
     L"e",
     FolderFault::kNotHeld, ""},
    {"fullwidth full stops in 1252", 1252,
     L"C:\\Users\\Public\\\xff0e\xff0e\\\xff0e\xff0e\\Windows",
     FolderFault::kNotHeld, ""},
    {"fullwidth full stops in 1251", 1251, L"C:\\\xff0e\xff0e\\Windows",
     FolderFault::kNotHeld, ""},
    {"half a surrogate pair in UTF-8", CP_UTF8, L"C:\\\xd83dx",
     FolderFault::kNotHeld, ""},
    {"Japanese in 1252", 1252, L"C:\\\x6a5f\x80fd", FolderFault::kNotHeld, ""},
    // Measured in the code page: 2 bytes a character in 932.
    {"124 double-byte characters in 932", 932,
     L"C:\\" + std::wstring(122, L'\x6a5f'), FolderFault::kNone,
     "C:\\" + std::string(122, '\0')},
    {"123 double-byte characters and one more byte", 932,
     L"C:\\" + std::wstring(122, L'\x6a5f') + L"x", FolderFault::kTooLong, ""},
};

TEST(HostText, FoldersAreJudgedAsCharactersAndHandedOverExactly) {
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const HostText host = HostText::codePage(c.codePage);
    EXPECT_EQ(pxps::folderFaultOf(REG_SZ, c.folder, host), c.fault);
    if (c.fault != FolderFault::kNone || c.bytes.find('\0') != c.bytes.npos) {
      continue;
    }
    EXPECT_EQ(host.bytesOf(c.folder), c.bytes);
    EXPECT_EQ(pxps::withoutTrailingSeparators(c.folder), c.folder);
  }
}

TEST(HostText, NamesTheFirstCharacterItCannotHold) {
  const HostText host = HostText::codePage(932);
  EXPECT_EQ(host.firstUnheld(L"C:\\\x6a5f\\f\x00fcr"), 6u);
  EXPECT_EQ(host.firstUnheld(L"C:\\\x6a5f"), std::wstring_view::npos);
  EXPECT_EQ(HostText::unicode().firstUnheld(L"C:\\\xd83d\xde00\xdc00"), 5u);
  EXPECT_EQ(HostText::unicode().lengthOf(L"C:\\\xd83d\xde00"), 5u);
}

// ア is 83 41 and ヂ 83 61 in 932: lower-casing bytes made them one line.
TEST(HostText, TheListTellsApartCharactersWhoseBytesDifferInCase) {
  const HostText host = HostText::codePage(932);
  pxps::CandidateList ordered;
  ordered.push_back(pxps::makeCandidate("Photoshop", 8.0f, L"C:\\X\\\x30a2"));
  ordered.push_back(pxps::makeCandidate("Photoshop", 9.0f, L"C:\\X\\\x30c2"));
  ordered.push_back(pxps::makeCandidate("Photoshop", 9.5f, L"c:\\x\\\x30c2"));
  EXPECT_EQ(pxps::preferenceList(ordered, host),
            "c:\\x\\\x83\x61\r\nC:\\X\\\x83\x41");
}

}  // namespace
