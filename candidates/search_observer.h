#pragma once
// A window on the search for whoever explains a run (pxhost links the
// module's code and passes one): every place the search looks, what it found
// there and, for each miss, why. Observing changes nothing: no registry call
// is added, dropped or reordered, and the search runs the same code with or
// without an observer.
//
// The shipped module passes none, and is built without the code that would
// tell one (PXPS_OBSERVABLE 0): it is embedded in every installer and kept
// small. The module's library in the test tree, which the hosts link, has it.

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "base/disk_probe.h"
#include "base/folder_rule.h"
#include "base/registry.h"
#include "candidates/editor_layouts.h"
#include "candidates/ps_plug_dir.h"

#ifndef PXPS_OBSERVABLE
#define PXPS_OBSERVABLE 1
#endif

namespace pxps {

enum class LookAt : std::uint8_t {
  kFamily,                  // a family as a whole (asked for or not)
  kRegistrationKey,         // the registration's key, opened
  kVersionKey,              // one sub-key of it: its name judged, or it opened
  kVersionKeysEnd,          // no further version key: `code` is the answer
  kFolderKey,               // a sub-key of a version key that records a folder
  kFolderValue,             // the value recording a folder, read
  kEarlierInstallationKey,  // the key of the earlier installation, opened
  kEarlierInstallationValue,  // its value, read
  // Adobe's shared folder: the key recording Common Files, opened (or the
  // reason it was not), and its value, read; `version` is the highest
  // Photoshop that loads the folder.
  kSharedFolderKey,
  kSharedFolderValue,
  // Where a version key records its program (`form` of the registration's
  // program record): the sub-key opened, the value read.
  kProgramKey,
  kProgramValue,
  // The disk asked about the program file at `diskPath`: whether it is
  // there, and which processor its header names (`machine`).
  kProgramFile,
  kProgramMachine,
  // A candidate of the version key dropped: `outcome` says why.
  kCandidateDropped,
  // An editor that records nothing (`onDisk`): the folder Windows keeps
  // that its folder lies below, and its folder asked for on the disk.
  kKnownFolder,
  kFolderOnDisk,
};

enum class LookOutcome : std::uint8_t {
  kFound,              // opened, read; a folder value gave `candidate`
  kKeyAbsent,          // the key did not open; `code` says why
  kValueAbsent,        // the value could not be read; `code` says why
  kValueTooLong,       // the data needs `size` bytes, more than the 1,024 read
  kEmptyFolder,        // the value holds the empty text: no candidate
  kNoFolderCanBe,      // no plug-in folder, by the rule `fault`: no candidate
  kNotAVersionName,    // the sub-key's name names no version
  kNo64BitBuild,       // the version came in no 64-bit build (x64 asked)
  kNo64BitWindows,     // x64 asked, and this Windows has no 64-bit view
  kFamilyNotAskedFor,  // the editor list leaves the family out: not read
  kNotOfferedToArchitecture,  // the family has no build for the plug-in's
  kNoRootPrefix,          // the earlier installation's key starts with no root
  kNoPhotoshopLoadingIt,  // no Photoshop found that loads the shared folder
  kMissingOnDisk,         // the disk answered that the path is not there
  kDiskUnanswered,        // the disk could not tell: nothing is known
  kNotProbed,             // a server's, a device's or a relative path
  kNoProgramRecorded,     // the version key records no program folder
  kOtherProcessor,        // the program is built for another processor
  kNoArm64Windows,        // arm64 asked, and this Windows is no ARM64 one
};

inline LookOutcome diskOutcome(DiskAnswer answer) {
  switch (answer) {
    case DiskAnswer::kPresent:
      return LookOutcome::kFound;
    case DiskAnswer::kMissing:
      return LookOutcome::kMissingOnDisk;
    case DiskAnswer::kUnanswered:
      break;
  }
  return LookOutcome::kDiskUnanswered;
}

// A read's answer as a look's outcome: a key opened or absent; a value
// read, larger than the buffer, or not readable at all.
inline LookOutcome keyOutcome(LONG code) {
  return code == ERROR_SUCCESS ? LookOutcome::kFound : LookOutcome::kKeyAbsent;
}
inline LookOutcome valueOutcome(LONG code) {
  if (code == ERROR_SUCCESS) return LookOutcome::kFound;
  return code == ERROR_MORE_DATA ? LookOutcome::kValueTooLong
                                 : LookOutcome::kValueAbsent;
}

// A value read as a folder, judged by the folder rule: a candidate, or why
// it is none.
inline LookOutcome folderOutcome(LONG code, FolderFault fault) {
  if (code != ERROR_SUCCESS) return valueOutcome(code);
  if (fault == FolderFault::kNone) return LookOutcome::kFound;
  return fault == FolderFault::kEmpty ? LookOutcome::kEmptyFolder
                                      : LookOutcome::kNoFolderCanBe;
}

// One look. The pieces name the place; a reader joins them into a path:
// the registration's root and key, the version key, the form's sub-key and,
// for a numbered folder, its number.
struct Look {
  LookAt at;
  LookOutcome outcome;
  const EditorRegistration* registration = nullptr;
  REGSAM view = 0;  // KEY_WOW64_64KEY when the 64-bit view was read
  // Of the version key a look is at or below; the version once its name
  // was read as one.
  std::wstring_view versionKey{};
  float version = 0.0f;
  const EditorLayout* layout = nullptr;
  const FolderForm* form = nullptr;
  int folderNumber = -1;  // a numbered form's number
  // The earlier installation's key text as configured, and the value
  // name read (or a folder form's value name).
  std::string_view keyText{};
  std::string_view valueName{};
  LONG code = ERROR_SUCCESS;
  DWORD size = 0;
  DWORD type = REG_NONE;                   // the value's type
  std::wstring_view text{};                // the value's text, as read
  FolderFault fault = FolderFault::kNone;  // for kNoFolderCanBe: the rule
  const PSPlugDir* candidate = nullptr;
  // Of a look at the disk: the path asked about, and for a header the
  // processor it names.
  const FolderOnDisk* onDisk = nullptr;
  std::wstring_view diskPath{};
  ProgramMachine machine = ProgramMachine::kUnknown;
};

class SearchObserver {
 public:
  virtual ~SearchObserver() = default;
  virtual void looked(const Look& look) = 0;
};

// The one way a look reaches an observer. The shipped module has none, and
// the telling is dropped from it whole, with the looks built only for it.
inline void tell(SearchObserver* observer, const Look& look) {
  if (PXPS_OBSERVABLE && observer) observer->looked(look);
}

}  // namespace pxps
