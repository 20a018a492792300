#include "host/disk_facts.h"

#include <windows.h>

#include <stdexcept>

namespace pxhost {
namespace {

constexpr pxps::KnownFolder kKnownFolders[] = {
    pxps::KnownFolder::kCommonAppData, pxps::KnownFolder::kUserProfile};
constexpr pxps::ProgramMachine kMachines[] = {
    pxps::ProgramMachine::kUnknown, pxps::ProgramMachine::kX86,
    pxps::ProgramMachine::kX64, pxps::ProgramMachine::kArm64};

struct EntryWords {
  DiskEntry entry;
  const wchar_t* words;
};
constexpr EntryWords kEntryWords[] = {
    {DiskEntry::kFile, L"file present "},
    {DiskEntry::kFolder, L"folder present "},
    {DiskEntry::kMissing, L"path missing "},
};

std::wstring wide(const char* ascii) {
  return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

bool startsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool equalPaths(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()),
                              /*bIgnoreCase=*/TRUE) == CSTR_EQUAL;
}

// "WORD rest": the word, one of the given names, and the text after it.
template <class Value, std::size_t count>
std::optional<Value> wordOf(std::wstring_view& text,
                            const Value (&values)[count],
                            const char* (*word)(Value)) {
  for (const Value value : values) {
    const std::wstring name = wide(word(value)) + L' ';
    if (startsWith(text, name)) {
      text.remove_prefix(name.size());
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string peHeaderFor(unsigned short machine) {
  constexpr std::size_t kPeAt = 0x80;
  std::string bytes(kPeAt + 24, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = static_cast<char>(kPeAt);
  bytes.replace(kPeAt, 4, "PE\0\0", 4);
  bytes[kPeAt + 4] = static_cast<char>(machine & 0xFF);
  bytes[kPeAt + 5] = static_cast<char>(machine >> 8);
  return bytes;
}

const char* knownFolderWord(pxps::KnownFolder folder) {
  switch (folder) {
    case pxps::KnownFolder::kCommonAppData:
      return "CommonAppData";
    case pxps::KnownFolder::kUserProfile:
      break;
  }
  return "UserProfile";
}

const char* machineWord(pxps::ProgramMachine machine) {
  switch (machine) {
    case pxps::ProgramMachine::kX86:
      return "x86";
    case pxps::ProgramMachine::kX64:
      return "x64";
    case pxps::ProgramMachine::kArm64:
      return "arm64";
    case pxps::ProgramMachine::kUnknown:
      break;
  }
  return "unknown";
}

const DiskFact* DiskFacts::find(std::wstring_view path) const {
  for (const DiskFact& fact : paths) {
    if (equalPaths(fact.path, path)) return &fact;
  }
  return nullptr;
}

DiskFact& DiskFacts::at(const std::wstring& path) {
  for (DiskFact& fact : paths) {
    if (equalPaths(fact.path, path)) return fact;
  }
  paths.push_back({path});
  return paths.back();
}

std::vector<std::wstring> diskFactLines(const DiskFacts& facts) {
  std::vector<std::wstring> lines;
  for (const auto& [folder, path] : facts.knownFolders) {
    lines.push_back(L"known-folder " + wide(knownFolderWord(folder)) + L" " +
                    path);
  }
  for (const DiskFact& fact : facts.paths) {
    for (const EntryWords& words : kEntryWords) {
      if (words.entry == fact.entry) lines.push_back(words.words + fact.path);
    }
    if (fact.machine) {
      lines.push_back(L"program " + wide(machineWord(*fact.machine)) + L" " +
                      fact.path);
    }
  }
  return lines;
}

bool readDiskFactLine(std::wstring_view fact, DiskFacts& facts) {
  for (const EntryWords& words : kEntryWords) {
    if (startsWith(fact, words.words)) {
      facts.at(std::wstring(fact.substr(std::wcslen(words.words)))).entry =
          words.entry;
      return true;
    }
  }
  if (startsWith(fact, L"known-folder ")) {
    fact.remove_prefix(13);
    const auto folder = wordOf(fact, kKnownFolders, &knownFolderWord);
    if (!folder || fact.empty()) {
      throw std::invalid_argument(
          "recorded known-folder takes CommonAppData or UserProfile and a "
          "path");
    }
    facts.knownFolders[*folder] = std::wstring(fact);
    return true;
  }
  if (startsWith(fact, L"program ")) {
    fact.remove_prefix(8);
    const auto machine = wordOf(fact, kMachines, &machineWord);
    if (!machine || fact.empty()) {
      throw std::invalid_argument(
          "recorded program takes x86, x64, arm64 or unknown and a path");
    }
    facts.at(std::wstring(fact)).machine = *machine;
    return true;
  }
  return false;
}

}  // namespace pxhost
