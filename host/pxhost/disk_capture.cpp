#include "host/pxhost/disk_capture.h"

#include <windows.h>

#include "base/disk_probe.h"
#include "base/known_folders.h"
#include "candidates/editor_layouts.h"

namespace pxhost {
namespace {

// A path asked about as it is: a file, a folder, or (also when the disk
// cannot tell) missing.
void recordPath(const std::wstring& path, DiskFacts& facts) {
  if (!pxps::isProbeablePath(path)) return;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  DiskFact& fact = facts.at(path);
  fact.entry = attributes == INVALID_FILE_ATTRIBUTES   ? DiskEntry::kMissing
               : attributes & FILE_ATTRIBUTE_DIRECTORY ? DiskEntry::kFolder
                                                       : DiskEntry::kFile;
  if (fact.entry == DiskEntry::kFile) {
    fact.machine = pxps::probeProgramMachine(path.c_str());
  }
}

}  // namespace

void recordProgramFile(std::wstring folder, const char* fileName,
                       DiskFacts& facts) {
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (folder.empty()) return;
  folder += L'\\';
  while (*fileName) folder += static_cast<wchar_t>(*fileName++);
  recordPath(folder, facts);
}

void recordFoldersOnDisk(DiskFacts& facts) {
  for (const pxps::KnownFolder known :
       {pxps::KnownFolder::kCommonAppData, pxps::KnownFolder::kUserProfile}) {
    std::wstring path;
    if (pxps::knownFolderPath(known, path)) facts.knownFolders[known] = path;
  }
  for (const pxps::FolderOnDisk& editor : pxps::kFoldersOnDisk) {
    const auto base = facts.knownFolders.find(editor.base);
    if (base == facts.knownFolders.end()) continue;
    recordPath(base->second + L'\\' + editor.below, facts);
  }
}

}  // namespace pxhost
