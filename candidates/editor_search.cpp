#include "candidates/editor_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "base/ascii_text.h"
#include "base/decimal_text.h"
#include "base/disk_probe.h"
#include "base/failure_guard.h"
#include "base/folder_rule.h"
#include "base/registry.h"
#include "base/windows_machine.h"
#include "candidates/editor_names.h"
#include "candidates/folders_on_disk.h"
#include "candidates/plugin_folder.h"
#include "candidates/version_number.h"

namespace pxps {
namespace {

// JASC's product name, one character of any kind, then the version.
constexpr std::size_t kJascPrefixLength = sizeof kJascProductName - 1;
constexpr std::size_t kJascVersionOffset = kJascPrefixLength + 1;

bool isVersionName(VersionNaming naming, const std::wstring& name) {
  switch (naming) {
    case VersionNaming::kNumber:
      return true;
    case VersionNaming::kJascProduct:
      return name.size() >= kJascVersionOffset + 1 &&
             std::equal(kJascProductName, kJascProductName + kJascPrefixLength,
                        name.begin());
    case VersionNaming::kCorelX:
      return name.size() >= 2 && (name[0] == L'X' || name[0] == L'x') &&
             isAsciiDigit(name[1]);
    case VersionNaming::kNoVersionKeys:
      break;
  }
  return false;
}

float versionOf(VersionNaming naming, const std::wstring& name) {
  switch (naming) {
    case VersionNaming::kNumber:
      break;
    case VersionNaming::kJascProduct:
      return readVersionNumber(
          std::wstring_view(name).substr(kJascVersionOffset));
    case VersionNaming::kCorelX:
      return 10.0f + readVersionNumber(std::wstring_view(name).substr(1));
    case VersionNaming::kNoVersionKeys:
      return 0.0f;
  }
  return readVersionNumber(std::wstring_view(name));
}

void appendAscii(std::wstring& text, const char* ascii) {
  for (; *ascii; ++ascii) {
    text += static_cast<wchar_t>(static_cast<unsigned char>(*ascii));
  }
}

std::wstring joinedPath(const std::wstring& first, const char* second) {
  std::wstring path;
  path.reserve(first.size() + 1 + std::strlen(second));
  path += first;
  path += L'\\';
  appendAscii(path, second);
  return path;
}

REGSAM machineViewOf(const EditorSearch& search) {
  return search.for64BitPlugin() ? KEY_WOW64_64KEY : 0;
}

// The architecture a version whose program file's header names `machine`
// is offered to on an ARM64 Windows: ARM64 programs load ARM64 plug-ins;
// x64 programs, run emulated, and programs of no known processor load x64
// ones, as everywhere else.
PluginArchitecture offeredTo(ProgramMachine machine) {
  return machine == ProgramMachine::kArm64 ? PluginArchitecture::kArm64
                                           : PluginArchitecture::kX64;
}

// One registration searched once: its key, its version keys one by one and
// each layout's forms below them. Each read's answer is told to the
// observer, if any, as one look at the place the walk is.
class RegistrationWalk {
 public:
  RegistrationWalk(const EditorRegistration& registration,
                   const EditorSearch& search, const HostText& host,
                   SearchObserver* observer, CandidateList& candidates)
      : registration_(registration),
        search_(search),
        host_(host),
        observer_(observer),
        candidates_(candidates),
        candidateName_(candidateNameOf(registration.family)),
        view_(registration.root == RegistryRoot::kMachine
                  ? machineViewOf(search)
                  : 0) {}

  void run() {
    const auto parent =
        openKeyForReading(handleOf(registration_.root),
                          WideName(registration_.key).c_str(), view_);
    tell(observer_, registrationLook(LookAt::kRegistrationKey, parent.code()));
    if (!parent) return;
    parent_ = parent->get();
    RegistryBuffer buffer;
    buffer_ = &buffer;
    const bool sections = !search_.classic() || registration_.classicSection;
    if (registration_.naming == VersionNaming::kNoVersionKeys) {
      runGuarded(registration_.sectionCaption, search_.failures,
                 [&] { readRegistrationKeyItself(); });
      return;
    }
    for (DWORD index = 0;; ++index) {
      const auto name = enumerateSubKeyName(parent_, index, buffer);
      if (!name) {
        tell(observer_, registrationLook(LookAt::kVersionKeysEnd, name.code()));
        return;
      }
      if (sections) {
        runGuarded(registration_.sectionCaption, search_.failures,
                   [&] { readVersionKey(*name); });
      } else {
        readVersionKey(*name);
      }
    }
  }

 private:
  // A form of one of the version key's layouts, and a numbered form's
  // number (-1 for the others).
  struct Folder {
    const EditorLayout& layout;
    const FolderForm& form;
    int number;
  };

  Look registrationLook(LookAt at, LONG code) const {
    Look look{at, keyOutcome(code)};
    look.registration = &registration_;
    look.view = view_;
    look.code = code;
    return look;
  }

  Look versionLook(LONG code) const {
    Look look = registrationLook(LookAt::kVersionKey, code);
    look.versionKey = *name_;
    look.version = version_;
    return look;
  }

  Look folderLook(LookAt at, LONG code, const Folder& folder) const {
    Look look = versionLook(code);
    look.at = at;
    look.layout = &folder.layout;
    look.form = &folder.form;
    look.folderNumber = folder.number;
    return look;
  }

  // Why a version key is not read: a name that names no version (judged
  // first, as it allocates nothing), or a version that came in no 64-bit
  // build when a 64-bit plug-in is asked for.
  std::optional<LookOutcome> reasonToPassOver(const std::wstring& name) {
    if (!isVersionName(registration_.naming, name)) {
      return LookOutcome::kNotAVersionName;
    }
    version_ = versionOf(registration_.naming, name);
    if (registration_.root == RegistryRoot::kUser && search_.for64BitPlugin() &&
        !(version_ >= registration_.first64BitVersion)) {
      return LookOutcome::kNo64BitBuild;
    }
    return std::nullopt;
  }

  // The version key itself, opened once for the forms that read it, when
  // the first of them is read.
  struct VersionKey {
    UniqueHkey owned;
    HKEY key = nullptr;
    bool tried = false;
  };

  void readVersionKey(const std::wstring& name) {
    name_ = &name;
    version_ = 0.0f;
    if (const auto reason = reasonToPassOver(name)) {
      Look look = versionLook(ERROR_SUCCESS);
      look.outcome = *reason;
      tell(observer_, look);
      return;
    }
    VersionKey versionKey;
    readLayouts(versionKey);
    if (candidates_.size() > versionKeyFirst_ && judgesByProgram()) {
      judgeByProgram(versionKey);
    }
  }

  // Whether the version key's candidates are judged by its program file:
  // asked to verify, or on an ARM64 Windows for a 64-bit plug-in.
  bool judgesByProgram() const {
    return registration_.program && !search_.classic() &&
           (search_.verifyInstalled || search_.judgesProcessor());
  }

  // The program file in the folder the version key records, or nothing.
  // The folder passes the folder rule as the file functions take it, in
  // UTF-16 and with the file's name joined to it.
  std::optional<std::wstring> recordedProgram(VersionKey& versionKey) {
    const ProgramRecord& program = *registration_.program;
    for (const FolderForm& form : program.forms) {
      UniqueHkey subKey;
      HKEY key = nullptr;
      if (*form.subKey == '\0') {
        key = open(versionKey);
      } else {
        auto opened = openKeyForReading(
            parent_, joinedPath(*name_, form.subKey).c_str(), view_);
        tell(observer_, programLook(LookAt::kProgramKey, opened.code(), form));
        subKey = *std::move(opened);
        key = subKey.get();
      }
      if (!key) continue;
      const auto recorded =
          queryValueInBuffer(key, WideName(form.valueName).c_str(), *buffer_);
      const std::wstring_view folder = withoutTrailingSeparators(*recorded);
      const FolderFault fault =
          folderFaultOf(recorded.type(), *recorded, HostText::unicode(),
                        1 + std::strlen(program.fileName));
      Look look = programLook(LookAt::kProgramValue, recorded.code(), form);
      look.outcome = folderOutcome(recorded.code(), fault);
      look.valueName = form.valueName;
      look.text = *recorded;
      look.fault = fault;
      look.size = recorded.size();
      look.type = recorded.type();
      tell(observer_, look);
      if (look.outcome == LookOutcome::kFound) {
        return joinedPath(std::wstring(folder), program.fileName);
      }
    }
    return std::nullopt;
  }

  // Drops the version key's candidates when the disk shows that its
  // program is gone, or is built for another processor than the plug-in.
  // The disk never drops what it cannot judge: a version key that records
  // no program, or one the probe rule forbids to look at, stands (for an
  // ARM64 plug-in it is no ARM64 build, and is not offered).
  void judgeByProgram(VersionKey& versionKey) {
    const std::optional<std::wstring> program = recordedProgram(versionKey);
    Look look = versionLook(ERROR_SUCCESS);
    look.at = LookAt::kProgramFile;
    if (program) look.diskPath = *program;
    if (!program || !isProbeablePath(*program)) {
      look.outcome =
          program ? LookOutcome::kNotProbed : LookOutcome::kNoProgramRecorded;
      tell(observer_, look);
      if (search_.architecture == PluginArchitecture::kArm64) drop(look);
      return;
    }
    if (search_.verifyInstalled) {
      look.outcome = diskOutcome(probePath(program->c_str(), /*folder=*/false));
      tell(observer_, look);
      if (look.outcome == LookOutcome::kMissingOnDisk) {
        drop(look);
        return;
      }
    }
    if (search_.judgesProcessor()) {
      look.at = LookAt::kProgramMachine;
      look.machine = probeProgramMachine(program->c_str());
      look.outcome = offeredTo(look.machine) == search_.architecture
                         ? LookOutcome::kFound
                         : LookOutcome::kOtherProcessor;
      tell(observer_, look);
      if (look.outcome != LookOutcome::kFound) drop(look);
    }
  }

  // Tells each candidate of the version key as dropped for the reason
  // `why` gives, then drops them.
  void drop(Look why) {
    why.at = LookAt::kCandidateDropped;
    for (std::size_t i = versionKeyFirst_; i < candidates_.size(); ++i) {
      why.candidate = &candidates_[i];
      tell(observer_, why);
    }
    while (candidates_.size() > versionKeyFirst_) candidates_.pop_back();
  }

  Look programLook(LookAt at, LONG code, const FolderForm& form) const {
    Look look = versionLook(code);
    look.at = at;
    look.outcome = keyOutcome(code);
    look.form = &form;
    return look;
  }

  // A registration without version keys: its own key records the folder.
  void readRegistrationKeyItself() {
    name_ = &noName_;
    version_ = 0.0f;
    VersionKey versionKey;
    versionKey.key = parent_;
    versionKey.tried = true;
    readLayouts(versionKey);
  }

  void readLayouts(VersionKey& versionKey) {
    versionKeyFirst_ = candidates_.size();
    distinctFolders_ = 0;
    for (const EditorLayout& layout : registration_.layouts) {
      if (search_.classic() && !layout.classic) continue;
      // The classic search reads a layout's first form alone.
      const std::size_t forms = search_.classic() ? 1 : layout.forms.size();
      for (std::size_t f = 0; f < forms; ++f) {
        const Folder folder{layout, layout.forms[f], -1};
        if (folder.form.numbered) {
          readNumberedFolders(folder);
        } else if (readFolder(versionKey, folder)) {
          break;
        }
      }
    }
  }

  HKEY open(VersionKey& versionKey) {
    if (!versionKey.tried) {
      versionKey.tried = true;
      auto opened = openKeyForReading(parent_, name_->c_str(), view_);
      tell(observer_, versionLook(opened.code()));
      versionKey.owned = *std::move(opened);
      versionKey.key = versionKey.owned.get();
    }
    return versionKey.key;
  }

  // Reads one form; tells whether it gave a candidate.
  bool readFolder(VersionKey& versionKey, const Folder& folder) {
    if (*folder.form.subKey == '\0') {
      const HKEY key = open(versionKey);
      return key && readFolderValue(key, folder);
    }
    const std::wstring path = joinedPath(*name_, folder.form.subKey);
    return readFolderKey(path, folder) == kFolder;
  }

  // One path for every number, its digits replaced in place: room for the
  // longest number is made once, so no number allocates.
  void readNumberedFolders(const Folder& numbered) {
    std::wstring path;
    path.reserve(name_->size() + std::strlen(numbered.form.subKey) + 2 +
                 kMaxDecimalDigits);
    path += *name_;
    path += L'\\';
    appendAscii(path, numbered.form.subKey);
    path += L'\\';
    const std::size_t numberAt = path.size();
    for (int number = 0;; ++number) {
      path.resize(numberAt);
      appendDecimal(path, number);
      const Folder folder{numbered.layout, numbered.form, number};
      if (readFolderKey(path, folder) == kKeyMissing) return;
    }
  }

  enum FolderKeyRead { kKeyMissing, kNoFolder, kFolder };

  FolderKeyRead readFolderKey(const std::wstring& path, const Folder& folder) {
    const auto key = openKeyForReading(parent_, path.c_str(), view_);
    tell(observer_, folderLook(LookAt::kFolderKey, key.code(), folder));
    if (!key) return kKeyMissing;
    return readFolderValue(key->get(), folder) ? kFolder : kNoFolder;
  }

  bool readFolderValue(HKEY key, const Folder& folder) {
    const auto recorded = queryValueInBuffer(
        key, WideName(folder.form.valueName).c_str(), *buffer_);
    // The search for today's editors joins with one separator, so that a
    // folder recorded with a trailing backslash and without is one folder.
    const std::wstring_view folderText =
        search_.classic() ? *recorded : withoutTrailingSeparators(*recorded);
    // What no plug-in folder is gives none, and the next form is read.
    const FolderFault fault =
        folderFaultOf(recorded.type(), *recorded, host_,
                      appendedLength(folderText, folder.form.appended));
    const LookOutcome outcome = folderOutcome(recorded.code(), fault);
    const bool found = outcome == LookOutcome::kFound;
    if (found) {
      candidates_.push_back(
          makeCandidate(candidateName_, version_,
                        productFolderIn(folderText, folder.form.appended)));
      if (search_.names) {
        candidates_.back().setDisplayName(
            displayNameOf(*registration_.names, *name_,
                          folderNumberOf(candidates_.size() - 1)));
      }
    }
    Look look = folderLook(LookAt::kFolderValue, recorded.code(), folder);
    look.outcome = outcome;
    look.valueName = folder.form.valueName;
    look.text = *recorded;
    look.fault = fault;
    look.size = recorded.size();
    look.type = recorded.type();
    if (found) look.candidate = &candidates_.back();
    tell(observer_, look);
    return found;
  }

  // The number, from 1, of a candidate's folder among the distinct paths
  // its version key gave, compared as the lists compare them: a path that
  // an earlier form gave too takes that one's number, so that one line of
  // the lists has one name.
  unsigned folderNumberOf(std::size_t candidate) {
    const std::size_t first = firstWithPathOf(candidate);
    if (first == candidate) return ++distinctFolders_;
    unsigned number = 0;
    for (std::size_t i = versionKeyFirst_; i <= first; ++i) {
      if (firstWithPathOf(i) == i) ++number;
    }
    return number;
  }

  // The first candidate of the version key with the same path.
  std::size_t firstWithPathOf(std::size_t candidate) const {
    const std::wstring& path = candidates_[candidate].pathInPlace();
    for (std::size_t i = versionKeyFirst_; i < candidate; ++i) {
      if (equalIgnoringAsciiCase(candidates_[i].pathInPlace(), path)) return i;
    }
    return candidate;
  }

  const EditorRegistration& registration_;
  const EditorSearch& search_;
  const HostText& host_;
  SearchObserver* const observer_;
  CandidateList& candidates_;
  // Made once for the walk, not once for each of its candidates.
  const std::string candidateName_;
  const REGSAM view_;
  HKEY parent_ = nullptr;
  RegistryBuffer* buffer_ = nullptr;
  const std::wstring* name_ = nullptr;
  float version_ = 0.0f;
  // The version key being read: where its candidates start in the list,
  // and how many distinct paths they have.
  std::size_t versionKeyFirst_ = 0;
  unsigned distinctFolders_ = 0;
  const std::wstring noName_;  // of a registration without version keys
};

// The classic search's two halves hand their lists over as copies; the
// search for today's editors, which may find thousands, moves them.
void appendAll(CandidateList& found, const EditorSearch& search,
               CandidateList& candidates) {
  const std::size_t count = found.size();
  // Grown once for the lot, not step by step as each one arrives.
  candidates.reserve(candidates.size() + count);
  for (std::size_t i = 0; i < count; ++i) {
    if (search.classic()) {
      candidates.push_back(found.at(i));
    } else {
      candidates.push_back(std::move(found.at(i)));
    }
  }
}

}  // namespace

bool readByClassicSearch(const EditorRegistration& registration) {
  for (const EditorLayout& layout : registration.layouts) {
    if (layout.classic) return true;
  }
  return false;
}

namespace {

// Why a registration is not read: no family found with it is asked for or
// offered to the plug-in's architecture, no 64-bit view for a 64-bit
// plug-in, or a record that only 32-bit builds read. Photoshop's is read
// for Adobe's shared folder too.
std::optional<LookOutcome> reasonNotToRead(
    const EditorRegistration& registration, const EditorSearch& search) {
  if (search.classic()) {
    if (!readByClassicSearch(registration)) {
      return LookOutcome::kFamilyNotAskedFor;
    }
  } else {
    bool asked = false;
    bool offered = false;
    for (const EditorFamilyRow& family : kEditorFamilies) {
      if (family.foundWith != registration.family) continue;
      asked = asked || search.asksFor(family.family);
      offered = offered || search.takes(family.family);
    }
    if (!asked) return LookOutcome::kFamilyNotAskedFor;
    if (!offered) return LookOutcome::kNotOfferedToArchitecture;
  }
  if (!search.for64BitPlugin()) return std::nullopt;
  if (search.architecture == PluginArchitecture::kArm64 &&
      !search.windowsOnArm64) {
    return LookOutcome::kNoArm64Windows;
  }
  if (!windowsHas64BitView()) return LookOutcome::kNo64BitWindows;
  if (registration.root == RegistryRoot::kUser &&
      registration.first64BitVersion == kNo64BitBuild) {
    return LookOutcome::kNo64BitBuild;
  }
  return std::nullopt;
}

// The version Adobe's shared folder is offered at: the highest of the
// Photoshop versions found that load it; none when no such one was found.
std::optional<float> sharedFolderVersion(const CandidateList& photoshops) {
  std::optional<float> highest;
  for (const PSPlugDir& photoshop : photoshops) {
    const float version = photoshop.getVersion();
    if (version >= kPhotoshopSharedFolder.firstVersion &&
        (!highest || version > *highest)) {
      highest = version;
    }
  }
  return highest;
}

void appendSharedFolder(const CandidateList& photoshops,
                        const EditorSearch& search, const HostText& host,
                        CandidateList& candidates, SearchObserver* observer) {
  const SharedFolder& shared = kPhotoshopSharedFolder;
  const char* const caption =
      familyRow(EditorFamily::kPhotoshopSharedFolder).searchCaption;
  runGuarded(caption, search.failures, [&] {
    const REGSAM view = machineViewOf(search);
    const std::optional<float> version = sharedFolderVersion(photoshops);
    Look look{LookAt::kSharedFolderKey, LookOutcome::kNoPhotoshopLoadingIt};
    look.view = view;
    if (!version) {
      tell(observer, look);
      return;
    }
    look.version = *version;
    const auto key = openKeyForReading(HKEY_LOCAL_MACHINE,
                                       WideName(shared.key).c_str(), view);
    look.outcome = keyOutcome(key.code());
    look.code = key.code();
    tell(observer, look);
    if (!key) return;
    RegistryBuffer buffer;
    const auto recorded = queryValueInBuffer(
        key->get(), WideName(shared.valueName).c_str(), buffer);
    const std::wstring_view folder = withoutTrailingSeparators(*recorded);
    const FolderFault fault =
        folderFaultOf(recorded.type(), *recorded, host,
                      appendedLength(folder, shared.appended));
    const LookOutcome outcome = folderOutcome(recorded.code(), fault);
    const bool found = outcome == LookOutcome::kFound;
    if (found) {
      candidates.push_back(
          makeCandidate(kPhotoshopSharedFolderName, *version,
                        productFolderIn(folder, shared.appended)));
      if (search.names) {
        candidates.back().setDisplayName(kSharedFolderDisplayName);
      }
    }
    look.at = LookAt::kSharedFolderValue;
    look.outcome = outcome;
    look.code = recorded.code();
    look.valueName = shared.valueName;
    look.text = *recorded;
    look.fault = fault;
    look.size = recorded.size();
    look.type = recorded.type();
    if (found) look.candidate = &candidates.back();
    tell(observer, look);
  });
}

}  // namespace

CandidateList searchRegistration(const EditorRegistration& registration,
                                 const EditorSearch& search,
                                 const HostText& host,
                                 SearchObserver* observer) {
  CandidateList candidates;
  runGuarded(
      familyRow(registration.family).searchCaption, search.failures, [&] {
        RegistrationWalk(registration, search, host, observer, candidates)
            .run();
      });
  return candidates;
}

void appendEditorFolders(const EditorSearch& asked, const HostText& host,
                         CandidateList& candidates, SearchObserver* observer) {
  EditorSearch search = asked;
  search.windowsOnArm64 =
      !search.classic() && search.for64BitPlugin() && windowsRunsOnArm64();
  for (const EditorRegistration& registration : kEditorRegistrations) {
    if (const auto reason = reasonNotToRead(registration, search)) {
      Look look{LookAt::kFamily, *reason};
      look.registration = &registration;
      tell(observer, look);
      continue;
    }
    CandidateList found =
        searchRegistration(registration, search, host, observer);
    if (registration.family ==
            familyRow(EditorFamily::kPhotoshopSharedFolder).foundWith &&
        search.takes(EditorFamily::kPhotoshopSharedFolder)) {
      appendSharedFolder(found, search, host, candidates, observer);
    }
    if (search.classic() || search.takes(registration.family)) {
      appendAll(found, search, candidates);
    }
  }
  if (!search.classic()) {
    appendFoldersOnDisk(search, host, candidates, observer);
  }
}

CandidateList GetPhotoshopDirectories() {
  return searchRegistration(kPhotoshopRegistration, EditorSearch{},
                            HostText::ansiCodePage());
}

CandidateList GetPSPDirectories() {
  return searchRegistration(kJascRegistration, EditorSearch{},
                            HostText::ansiCodePage());
}

}  // namespace pxps
