#pragma once
// What the disk answered a capture: each path the plug-in's search may ask
// about (a file, a folder or missing; for a program file also the
// processor its header names) and the folders Windows keeps, recorded as
// comment lines of the capture, "; recorded: file present C:\...", so that
// one capture answers the search of any architecture and any editor list.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/disk_probe.h"
#include "base/known_folders.h"

namespace pxhost {

enum class DiskEntry : unsigned char { kFile, kFolder, kMissing };

struct DiskFact {
  std::wstring path;
  DiskEntry entry = DiskEntry::kMissing;
  // Of a file whose header was read.
  std::optional<pxps::ProgramMachine> machine{};
};

struct DiskFacts {
  std::vector<DiskFact> paths;
  std::map<pxps::KnownFolder, std::wstring> knownFolders;

  // The fact for path (letter case ignored, as the file system does), or
  // null when none was recorded.
  const DiskFact* find(std::wstring_view path) const;
  // The fact for path, made (missing) if there is none.
  DiskFact& at(const std::wstring& path);
};

// The comment lines (after "recorded: ") for every fact.
std::vector<std::wstring> diskFactLines(const DiskFacts& facts);

// For a fact's text after "recorded: ": false when it is no disk fact;
// throws std::invalid_argument saying what is wrong with one.
bool readDiskFactLine(std::wstring_view fact, DiskFacts& facts);

// A program file's first bytes: an MS-DOS header pointing at a PE header
// that names this processor (IMAGE_FILE_MACHINE_AMD64, say), nothing more.
std::string peHeaderFor(unsigned short machine);

// As a capture writes the names of the folders and processors.
const char* knownFolderWord(pxps::KnownFolder folder);
const char* machineWord(pxps::ProgramMachine machine);

}  // namespace pxhost
