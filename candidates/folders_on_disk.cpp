#include "candidates/folders_on_disk.h"

#include <optional>
#include <string>

#include "base/disk_probe.h"
#include "base/failure_guard.h"
#include "base/folder_rule.h"
#include "base/known_folders.h"
#include "base/registry.h"
#include "candidates/plugin_folder.h"

namespace pxps {
namespace {

// Why an editor's folder is not looked for: not asked for, not offered to
// the plug-in's architecture, or no 64-bit Windows for a 64-bit plug-in.
std::optional<LookOutcome> reasonNotToLook(const FolderOnDisk& editor,
                                           const EditorSearch& search) {
  if (!search.asksFor(editor.family)) return LookOutcome::kFamilyNotAskedFor;
  if (!search.takes(editor.family)) {
    return LookOutcome::kNotOfferedToArchitecture;
  }
  if (search.for64BitPlugin() && !windowsHas64BitView()) {
    return LookOutcome::kNo64BitWindows;
  }
  return std::nullopt;
}

// The editor's folder below the folder Windows keeps, judged by the folder
// rule like every folder the registry records, then asked for on the disk.
void lookFor(const FolderOnDisk& editor, const EditorSearch& search,
             const HostText& host, CandidateList& candidates,
             SearchObserver* observer) {
  Look look{LookAt::kKnownFolder, LookOutcome::kFound};
  look.onDisk = &editor;
  std::wstring folder;
  if (!knownFolderPath(editor.base, folder)) {
    look.outcome = LookOutcome::kDiskUnanswered;
    tell(observer, look);
    return;
  }
  look.diskPath = folder;
  tell(observer, look);
  folder += L'\\';
  folder += editor.below;
  look.at = LookAt::kFolderOnDisk;
  look.diskPath = folder;
  look.text = folder;
  look.fault = folderFaultOf(REG_SZ, folder, host);
  if (look.fault != FolderFault::kNone) {
    look.outcome = LookOutcome::kNoFolderCanBe;
  } else if (!isProbeablePath(folder)) {
    look.outcome = LookOutcome::kNotProbed;
  } else {
    look.outcome = diskOutcome(probePath(folder.c_str(), /*folder=*/true));
  }
  if (look.outcome == LookOutcome::kFound) {
    const char* const name = candidateNameOf(editor.family);
    candidates.push_back(
        makeCandidate(name, editor.version, productFolderIn(folder)));
    if (search.names) candidates.back().setDisplayName(WideName(name).c_str());
    look.candidate = &candidates.back();
  }
  tell(observer, look);
}

}  // namespace

void appendFoldersOnDisk(const EditorSearch& search, const HostText& host,
                         CandidateList& candidates, SearchObserver* observer) {
  for (const FolderOnDisk& editor : kFoldersOnDisk) {
    if (const auto reason = reasonNotToLook(editor, search)) {
      Look look{LookAt::kFamily, *reason};
      look.onDisk = &editor;
      tell(observer, look);
      continue;
    }
    runGuarded(familyRow(editor.family).searchCaption, search.failures,
               [&] { lookFor(editor, search, host, candidates, observer); });
  }
}

}  // namespace pxps
