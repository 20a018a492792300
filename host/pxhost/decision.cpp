#include "host/pxhost/decision.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "base/ascii_text.h"
#include "base/registry.h"
#include "candidates/editor_names.h"
#include "candidates/search_observer.h"
#include "detect/configuration.h"
#include "detect/detect_install_dir.h"
#include "detect/path_list.h"
#include "engine/pelorin_engine.h"
#include "host/code_page.h"
#include "host/message_box_capture.h"
#include "host/pxhost/key_spelling.h"
#include "host/pxhost/registry_near_misses.h"
#include "host/pxhost/report.h"
#include "host/pxhost/usable_answer.h"

namespace pxhost {
namespace {

using pxps::Look;
using pxps::LookAt;
using pxps::LookOutcome;

// Why an InstallPathKey leads to no earlier installation.
constexpr char kNoRootPrefix[] = "starts with neither HKLM\\ nor HKCU\\";

std::string versionText(float version) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(version));
  return text;
}

std::string codeText(LONG code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return "absent";
    case ERROR_ACCESS_DENIED:
      return "not readable (access denied)";
    default:
      return "not readable (Windows error " + std::to_string(code) + ")";
  }
}

std::string registrationPlace(const Look& look) {
  const pxps::EditorRegistration& registration = *look.registration;
  std::string place = pxps::prefixOf(registration.root);
  place += registration.key;
  if (registration.root == pxps::RegistryRoot::kMachine) {
    place += look.view == KEY_WOW64_64KEY ? " (64-bit view)" : " (32-bit view)";
  }
  return place;
}

// Where below a version key a form records its folder, and the layout
// when the editor has more than one.
std::string formPlace(const Look& look) {
  std::string place;
  if (*look.form->subKey) place = look.form->subKey;
  if (look.folderNumber >= 0) {
    place += "\\" + std::to_string(look.folderNumber);
  }
  if (look.registration->layouts.size() > 1) {
    place += std::string(place.empty() ? "" : " ") + "(layout " +
             look.layout->label + ")";
  }
  return place;
}

// "Photoshop, HKLM\Software\Adobe\Photoshop (32-bit view): "
std::string registrationHeading(const Look& look) {
  return std::string(pxps::candidateNameOf(look.registration->family)) + ", " +
         registrationPlace(look) + ": ";
}

// The character at position i of text, as U+XXXX, and which of the text's
// characters it is.
std::string characterAt(std::wstring_view text, std::size_t i) {
  const bool pair = i + 1 < text.size() && IS_HIGH_SURROGATE(text[i]) &&
                    IS_LOW_SURROGATE(text[i + 1]);
  const unsigned long codePoint =
      pair ? 0x10000ul + ((text[i] - 0xD800ul) << 10) + (text[i + 1] - 0xDC00ul)
           : static_cast<unsigned long>(text[i]);
  std::size_t position = 1;
  for (std::size_t j = 0; j < i; ++j) {
    if (!(IS_HIGH_SURROGATE(text[j]) && j + 1 < i &&
          IS_LOW_SURROGATE(text[j + 1]))) {
      ++position;
    } else {
      ++j, ++position;
    }
  }
  char name[64];
  std::snprintf(name, sizeof name, "character %lu, U+%04lX",
                static_cast<unsigned long>(position), codePoint);
  return name;
}

// Why a value holds no plug-in folder, by the rule that refused it.
std::string noFolderText(const Look& look) {
  const std::string text = quoted(shownInAnsi(look.text)) + " ";
  switch (look.fault) {
    case pxps::FolderFault::kNumber: {
      const char* type = look.type == REG_QWORD ? "REG_QWORD"
                         : look.type == REG_DWORD_BIG_ENDIAN
                             ? "REG_DWORD_BIG_ENDIAN"
                             : "REG_DWORD";
      return std::string("data of type ") + type + ", which no folder can be";
    }
    case pxps::FolderFault::kCharacter: {
      const wchar_t bad = *std::find_if(look.text.begin(), look.text.end(),
                                        pxps::isCharacterNoPathHolds);
      return text + characterFault(static_cast<char>(bad));
    }
    case pxps::FolderFault::kRelative:
      return text +
             "is no full path (neither X:\\... nor \\\\server\\share...): the "
             "installer would take it from its current folder";
    case pxps::FolderFault::kDevicePath:
      return text +
             "is a device or Win32 namespace path (\\\\.\\, \\\\?\\ "
             "or \\??\\), no folder to install into";
    case pxps::FolderFault::kDotFolder:
      return text + "holds a \".\" or \"..\" folder, which leads elsewhere";
    case pxps::FolderFault::kColon:
      return text +
             "holds a ':' other than the drive's (a stream of a file, not "
             "a folder)";
    case pxps::FolderFault::kDotOrBlank:
      return text +
             "holds a folder name ending in a dot or a blank, which Windows "
             "strips";
    case pxps::FolderFault::kDeviceName:
      return text +
             "holds a folder named as a device (CON, PRN, AUX, NUL, COM1-9, "
             "LPT1-9)";
    case pxps::FolderFault::kTooLong:
      return text + "is longer than the " +
             std::to_string(pxps::kLongestFolder) +
             " characters before \\%ProductName% in which an installer "
             "can make a folder";
    case pxps::FolderFault::kNotHeld: {
      const std::size_t at =
          pxps::HostText::ansiCodePage().firstUnheld(look.text);
      return text + "has no exact place in the ANSI code page (" +
             std::to_string(GetACP()) + "): " +
             (at == std::wstring_view::npos
                  ? std::string("it is too long")
                  : characterAt(look.text, at) + " cannot be handed over");
    }
    case pxps::FolderFault::kEmpty:
    case pxps::FolderFault::kNone:
      break;
  }
  return text;
}

std::string valueText(std::string_view valueName) {
  return valueName.empty() ? "the default value"
                           : "value " + quoted(std::string(valueName));
}

// A candidate as people name it: the editor and its version key, the
// default, the earlier installation.
struct NamedCandidate {
  std::string name;
  float version;
  std::wstring path;
  std::string label;
};

class DecisionObserver : public pxps::SearchObserver {
 public:
  DecisionObserver(Decision& decision, const pxps::EditorSearch& search)
      : decision_(decision),
        search_(search),
        photoshopForSharedFolderOnly_(
            search.asksFor(pxps::EditorFamily::kPhotoshopSharedFolder) &&
            !search.asksFor(pxps::EditorFamily::kPhotoshop)) {}

  void looked(const Look& look) override {
    switch (look.at) {
      case LookAt::kFamily:
        notRead(look);
        break;
      case LookAt::kRegistrationKey:
        searched_.push_back({look.registration, look.view});
        opened_.clear();
        line(2,
             registrationHeading(look) + (look.outcome == LookOutcome::kFound
                                              ? "opened"
                                              : "key " + codeText(look.code)));
        break;
      case LookAt::kVersionKey:
        versionKey(look);
        break;
      case LookAt::kVersionKeysEnd:
        if (look.code != ERROR_NO_MORE_ITEMS) {
          line(4, "the list of version keys ended early (Windows error " +
                      std::to_string(look.code) + ")");
        }
        break;
      case LookAt::kFolderKey:
        versionHeading(look);
        if (look.outcome != LookOutcome::kFound) {
          line(6, formPlace(look) + ": key " + codeText(look.code));
        }
        break;
      case LookAt::kFolderValue:
        folderValue(look);
        break;
      case LookAt::kEarlierInstallationKey:
        previousInstallKey(look);
        break;
      case LookAt::kEarlierInstallationValue:
        previousInstallValue(look);
        break;
      case LookAt::kSharedFolderKey:
        sharedFolderKey(look);
        break;
      case LookAt::kSharedFolderValue:
        valueRead(4, valueText(look.valueName) + ": ", look,
                  "the Photoshop shared folder");
        break;
      case LookAt::kProgramKey:
        if (look.outcome != LookOutcome::kFound) {
          line(6, programPlace(look) + ": key " + codeText(look.code));
        }
        break;
      case LookAt::kProgramValue:
        programValue(look);
        break;
      case LookAt::kProgramFile:
        line(6, programFileText(look));
        break;
      case LookAt::kProgramMachine:
        line(6, "its header: " + machineText(look.machine) +
                    (look.outcome == LookOutcome::kFound
                         ? ""
                         : ", which no " + architectureText() +
                               " plug-in loads in"));
        break;
      case LookAt::kCandidateDropped:
        line(6, "dropped: " + quoted(shownInAnsi(look.candidate->getPath())) +
                    " (" + droppedText(look) + ")");
        break;
      case LookAt::kKnownFolder:
        line(2, std::string(pxps::candidateNameOf(look.onDisk->family)) + ", " +
                    knownFolderName(look.onDisk->base) + ": " +
                    (look.outcome == LookOutcome::kFound
                         ? quoted(shownInAnsi(look.diskPath))
                         : std::string("the system names none")));
        break;
      case LookAt::kFolderOnDisk:
        folderOnDisk(look);
        break;
    }
  }

  const std::vector<SearchedRegistration>& searched() const {
    return searched_;
  }

  std::string labelOf(const pxps::PSPlugDir& candidate) {
    for (NamedCandidate& named : named_) {
      if (named.name == candidate.getName() &&
          named.version == candidate.getVersion() &&
          named.path == candidate.getPath() && !named.label.empty()) {
        std::string label = std::move(named.label);
        named.label.clear();  // each record names one candidate
        return label;
      }
    }
    if (candidate.getName() == pxps::kDefaultName) return "the default";
    return candidate.getName() + " " + versionText(candidate.getVersion());
  }

 private:
  std::string architectureText() const {
    return pxps::architectureRow(search_.architecture).name;
  }

  static std::string knownFolderName(pxps::KnownFolder folder) {
    switch (folder) {
      case pxps::KnownFolder::kCommonAppData:
        return "CommonAppData";
      case pxps::KnownFolder::kUserProfile:
        break;
    }
    return "the user's profile";
  }

  static std::string machineText(pxps::ProgramMachine machine) {
    switch (machine) {
      case pxps::ProgramMachine::kX86:
        return "built for x86";
      case pxps::ProgramMachine::kX64:
        return "built for x64";
      case pxps::ProgramMachine::kArm64:
        return "built for ARM64";
      case pxps::ProgramMachine::kUnknown:
        break;
    }
    return "not read as a program's (taken as x64)";
  }

  static std::string diskText(LookOutcome outcome) {
    switch (outcome) {
      case LookOutcome::kFound:
        return "on the disk";
      case LookOutcome::kMissingOnDisk:
        return "missing";
      case LookOutcome::kNotProbed:
        return "not looked at (a server's, a device's or a relative path)";
      default:
        return "the disk could not tell";
    }
  }

  std::string programPlace(const Look& look) const {
    std::string place = "program folder, ";
    if (*look.form->subKey) place += std::string(look.form->subKey) + ", ";
    return place + valueText(look.form->valueName);
  }

  void programValue(const Look& look) {
    const std::string place = programPlace(look) + ": ";
    switch (look.outcome) {
      case LookOutcome::kFound:
        line(6, place + quoted(shownInAnsi(look.text)));
        break;
      case LookOutcome::kEmptyFolder:
        line(6, place + "the empty text");
        break;
      case LookOutcome::kNoFolderCanBe:
        line(6, place + noFolderText(look));
        break;
      default:
        line(6, place + codeText(look.code));
        break;
    }
  }

  std::string programFileText(const Look& look) const {
    if (look.outcome == LookOutcome::kNoProgramRecorded) {
      return "no program folder recorded: the disk is not asked";
    }
    return "program file " + quoted(shownInAnsi(look.diskPath)) + ": " +
           diskText(look.outcome);
  }

  std::string droppedText(const Look& look) const {
    switch (look.outcome) {
      case LookOutcome::kMissingOnDisk:
        return "its program file " + quoted(shownInAnsi(look.diskPath)) +
               " is missing";
      case LookOutcome::kOtherProcessor:
        return "its program file " + quoted(shownInAnsi(look.diskPath)) +
               " is " + machineText(look.machine) + ", not for " +
               architectureText();
      default:
        return "no ARM64 program is known for it";
    }
  }

  void folderOnDisk(const Look& look) {
    if (look.outcome == LookOutcome::kNoFolderCanBe) {
      line(4, "folder " + noFolderText(look) + ", no candidate");
      return;
    }
    line(4, "folder " + quoted(shownInAnsi(look.diskPath)) + ": " +
                diskText(look.outcome) +
                (look.candidate ? ", a candidate" : ", no candidate"));
    if (look.candidate) {
      named_.push_back({look.candidate->getName(), look.candidate->getVersion(),
                        look.candidate->getPath(),
                        pxps::candidateNameOf(look.onDisk->family)});
    }
  }

  // An editor that records nothing, left out; named only when Editors
  // names it, so that the runs without these editors read as they did.
  void notReadOnDisk(const Look& look) {
    if (look.outcome == LookOutcome::kFamilyNotAskedFor) return;
    std::string why = notReadText(look.outcome);
    why.replace(0, std::string("not read").size(), "not looked for");
    line(2,
         std::string(pxps::candidateNameOf(look.onDisk->family)) + ": " + why);
  }

  // A registration left out, named in the view the search would read.
  void notRead(const Look& look) {
    if (look.onDisk) {
      notReadOnDisk(look);
      return;
    }
    Look named = look;
    named.view = search_.for64BitPlugin() ? KEY_WOW64_64KEY : 0;
    std::string why = notReadText(look.outcome);
    // The classic search reads the family, but not here.
    if (look.outcome == LookOutcome::kFamilyNotAskedFor && search_.classic() &&
        familyReadByClassicSearch(look.registration->family)) {
      why = "not read: read only with Editors";
      searched_.push_back({look.registration, named.view, false});
    }
    line(2, registrationHeading(named) + why);
  }

  static bool familyReadByClassicSearch(pxps::EditorFamily family) {
    for (const pxps::EditorRegistration& registration :
         pxps::kEditorRegistrations) {
      if (registration.family == family &&
          pxps::readByClassicSearch(registration)) {
        return true;
      }
    }
    return false;
  }

  // Indented below the block's heading.
  void line(int indent, const std::string& text) {
    decision_.lines.push_back(std::string(indent + 2, ' ') + text);
  }

  std::string notReadText(LookOutcome outcome) const {
    switch (outcome) {
      case LookOutcome::kFamilyNotAskedFor:
        return "not read: family not asked for (see Editors)";
      case LookOutcome::kNotOfferedToArchitecture:
        return "not read: the family has no build for a " +
               std::string(pxps::architectureRow(search_.architecture).name) +
               " plug-in";
      case LookOutcome::kNo64BitBuild:
        return "not read: only its 32-bit builds record folders here, and a "
               "64-bit plug-in was asked for";
      case LookOutcome::kNoArm64Windows:
        return "not read: arm64 was asked for, and this Windows does not run "
               "on ARM64";
      default:
        return "not read: a 64-bit plug-in was asked for and this Windows "
               "has no 64-bit registry view";
    }
  }

  // Adobe's shared folder: offered for a Photoshop from CC on, under
  // Common Files as Windows records it in the plug-in's view.
  void sharedFolderKey(const Look& look) {
    const pxps::SharedFolder& shared = pxps::kPhotoshopSharedFolder;
    const std::string heading =
        std::string(pxps::kPhotoshopSharedFolderName) + ", ";
    if (look.outcome == LookOutcome::kNoPhotoshopLoadingIt) {
      line(2, heading + "not offered: no Photoshop of version " +
                  versionText(shared.firstVersion) +
                  " (CC) or later gave a folder");
      return;
    }
    line(2, heading + "for Photoshop " + versionText(look.version) +
                " (the highest from CC on), " +
                pxps::prefixOf(pxps::RegistryRoot::kMachine) + shared.key +
                (look.view == KEY_WOW64_64KEY ? " (64-bit view)"
                                              : " (32-bit view)") +
                ": " +
                (look.outcome == LookOutcome::kFound
                     ? std::string("opened; the folder is Common Files\\") +
                           shared.appended
                     : "key " + codeText(look.code)));
  }

  std::string versionKeyText(const Look& look) const {
    return "version key " + quoted(shownInAnsi(look.versionKey));
  }

  void versionKey(const Look& look) {
    const std::string key = versionKeyText(look);
    switch (look.outcome) {
      case LookOutcome::kNotAVersionName:
        line(4, key + ": its name is no version name, not read");
        nearMissOfName(look);
        break;
      case LookOutcome::kNo64BitBuild:
        line(4, key + " (version " + versionText(look.version) +
                    "): came in no 64-bit build, not read");
        break;
      case LookOutcome::kFound:
        line(4, key + " (version " + versionText(look.version) + ")");
        opened_ = look.versionKey;
        break;
      default:
        line(4, key + ": key " + codeText(look.code));
        break;
    }
  }

  // Folders of a version key that the search reads without opening the
  // version key itself still sit under its line; a registration without
  // version keys has none.
  void versionHeading(const Look& look) {
    if (look.registration->naming == pxps::VersionNaming::kNoVersionKeys) {
      return;
    }
    if (opened_ == look.versionKey) return;
    line(4,
         versionKeyText(look) + " (version " + versionText(look.version) + ")");
    opened_ = look.versionKey;
  }

  void folderValue(const Look& look) {
    versionHeading(look);
    std::string place = formPlace(look);
    place += place.empty() ? "" : ", ";
    place += valueText(look.valueName) + ": ";
    const bool versionKeys =
        look.registration->naming != pxps::VersionNaming::kNoVersionKeys;
    valueRead(versionKeys ? 6 : 4, place, look, candidateLabel(look));
  }

  // What a folder value or the earlier installation's value held.
  void valueRead(int indent, const std::string& place, const Look& look,
                 const std::string& label) {
    switch (look.outcome) {
      case LookOutcome::kFound:
        if (photoshopForSharedFolderOnly_ && look.registration &&
            look.registration->family == pxps::EditorFamily::kPhotoshop) {
          line(indent, place + quoted(shownInAnsi(look.text)) +
                           ", read for the Photoshop shared folder only");
          break;
        }
        line(indent, place + quoted(shownInAnsi(look.text)) + ", a candidate");
        named_.push_back({look.candidate->getName(),
                          look.candidate->getVersion(),
                          look.candidate->getPath(), label});
        break;
      case LookOutcome::kEmptyFolder:
        line(indent, place + "the empty text, no candidate");
        break;
      case LookOutcome::kNoFolderCanBe:
        line(indent, place + noFolderText(look) + ", no candidate");
        break;
      case LookOutcome::kValueTooLong:
        line(indent, place + "data of " + std::to_string(look.size) +
                         " bytes, over the " +
                         std::to_string(sizeof(pxps::RegistryBuffer)) +
                         " the plug-in reads, no candidate");
        break;
      default:
        line(indent, place + codeText(look.code) + ", no candidate");
        break;
    }
  }

  std::string candidateLabel(const Look& look) const {
    const std::string family = pxps::candidateNameOf(look.registration->family);
    if (look.versionKey.empty()) return family;
    const std::string key = shownInAnsi(look.versionKey);
    std::string label =
        key.compare(0, family.size(), family) == 0 ? key : family + " " + key;
    if (look.folderNumber >= 0) {
      label += ", folder " + std::to_string(look.folderNumber);
    }
    return label;
  }

  void nearMissOfName(const Look& look) {
    const std::string key = shownInAnsi(look.versionKey);
    if (look.registration->naming == pxps::VersionNaming::kCorelX &&
        !key.empty() &&
        key.find_first_not_of("0123456789") == std::string::npos) {
      decision_.hints.push_back(
          pxps::prefixOf(look.registration->root) +
          std::string(look.registration->key) + "\\" + key +
          " is a PaintShop Pro named by its year, which records its folders "
          "where no public source confirms: the plug-in does not guess (see "
          "\"What stays unfound\" in GUIDE.md)");
      return;
    }
    if (look.registration->naming != pxps::VersionNaming::kJascProduct) return;
    const std::string product = pxps::kJascProductName;
    if (key.size() <= product.size() ||
        !pxps::startsWithIgnoringAsciiCase(key, product)) {
      return;
    }
    decision_.hints.push_back(
        pxps::prefixOf(look.registration->root) +
        std::string(look.registration->key) + "\\" + key + " differs from \"" +
        product +
        " <version>\" only in letter case; the plug-in reads only that "
        "spelling, so this Paint Shop Pro is not found");
  }

  void previousInstallKey(const Look& look) {
    const std::string keyText(look.keyText);
    if (look.outcome == LookOutcome::kNoRootPrefix) {
      line(2, "earlier installation, InstallPathKey " + quoted(keyText) + ": " +
                  kNoRootPrefix + ", not looked for");
      decision_.hints.push_back("Config.InstallPathKey " + quoted(keyText) +
                                " " + kNoRootPrefix +
                                " (upper case, one backslash), so the plug-in "
                                "looks for no earlier installation" +
                                spellingAdvice(keyText));
      return;
    }
    line(2, "earlier installation, " + keyText + ": " +
                (look.outcome == LookOutcome::kFound
                     ? "opened"
                     : "key " + codeText(look.code)));
    const std::string advice = spellingAdvice(keyText);
    if (look.outcome == LookOutcome::kKeyAbsent && !advice.empty()) {
      decision_.hints.push_back("Config.InstallPathKey " + quoted(keyText) +
                                " names no key as written" + advice);
    }
  }

  // "; write "HKCU\Software\Example" (a backslash for each /)", or nothing
  // when the key is written as meant or no root can be made out.
  static std::string spellingAdvice(const std::string& keyText) {
    const KeySpelling spelling = keySpelledRight(keyText);
    if (spelling.meant.empty() || spelling.meant == keyText) return "";
    std::string advice = "; write " + quoted(spelling.meant);
    std::string slips;
    for (const std::string& slip : spelling.slips) {
      slips += (slips.empty() ? "" : ", ") + slip;
    }
    return slips.empty() ? advice : advice + " (" + slips + ")";
  }

  void previousInstallValue(const Look& look) {
    valueRead(4, valueText(look.valueName) + ": ", look,
              "the earlier installation");
  }

  Decision& decision_;
  const pxps::EditorSearch& search_;
  const bool photoshopForSharedFolderOnly_;
  std::vector<NamedCandidate> named_;
  std::vector<SearchedRegistration> searched_;
  std::wstring opened_;
};

// Why the last of the ordered candidates is preferred to the one before it:
// the rule of the order that placed them so.
std::string ruleText(const pxps::CandidateList& ordered,
                     const std::vector<std::string>& labels) {
  const std::size_t count = ordered.size();
  if (count == 1) return "nothing found: the default";
  const std::string over = labels[count - 1] + " over " + labels[count - 2];
  switch (pxps::orderOf(ordered[count - 2], ordered[count - 1]).rule) {
    case pxps::OrderRule::kDefaultFirst:
      return "anything found over the default: " + over;
    case pxps::OrderRule::kPreviousInstallLast:
      return "an earlier installation always wins";
    case pxps::OrderRule::kHigherVersionLater:
      return "highest version: " + over;
    case pxps::OrderRule::kSharedFolderAtEqualVersion:
      return "the shared folder at equal version: " + over;
    case pxps::OrderRule::kPhotoshopAtEqualVersion:
      return std::string(pxps::kPhotoshopName) + " at equal version: " + over;
    case pxps::OrderRule::kNoPreference:
      break;
  }
  return "no preference at equal version, the one found later: " + over;
}

}  // namespace

Decision decide(ReferenceHost& host) {
  Decision decision;
  decision.lines.push_back("  decision (the module's own search, again):");
  // The module's code in this program shows its boxes through this
  // program's imports: captured, so that none waits for a click.
  MessageBoxCapture boxes(GetModuleHandleA(nullptr));
  pxps::PelorinEngine engine(&host.record());
  const auto config = pxps::readConfiguration(engine);
  if (!config) {
    decision.lines.push_back(
        "    the configuration ended the run: nothing is chosen");
    return decision;
  }
  decision.listVariables = pxps::listVariablesOf(config->options);
  DecisionObserver observer(decision, config->options.search);
  const bool named = config->options.search.names;
  const pxps::HostText hostText = pxps::HostText::ansiCodePage();
  const pxps::CandidateList ordered =
      pxps::orderedCandidates(*config, hostText, &observer);
  std::vector<std::string> labels;
  for (const pxps::PSPlugDir& candidate : ordered) {
    labels.push_back(observer.labelOf(candidate));
  }
  decision.lines.push_back("  candidates, best first:");
  // The lines of the lists, best first, as the run writes them.
  const std::vector<const pxps::PSPlugDir*> lines =
      pxps::preferenceLines(ordered);
  for (std::size_t i = ordered.size(); i-- > 0;) {
    const pxps::PSPlugDir& candidate = ordered[i];
    std::string text =
        "    " + std::to_string(ordered.size() - i) + ". " + labels[i];
    if (candidate.getName() != pxps::kDefaultName &&
        candidate.getName() != pxps::kPreviousInstallName) {
      text += " (version " + versionText(candidate.getVersion()) + ")";
    }
    // The name its line of the name list takes; a path a better candidate
    // has is no line of its own.
    if (named) {
      text += ", named " + quoted(shownInAnsi(pxps::lineNameOf(candidate)));
      if (std::find(lines.begin(), lines.end(), &candidate) == lines.end()) {
        const auto line = std::find_if(
            lines.begin(), lines.end(), [&](const pxps::PSPlugDir* l) {
              return pxps::sameListPath(l->pathInPlace(),
                                        candidate.pathInPlace());
            });
        text += " (its path is already line " +
                std::to_string(line - lines.begin() + 1) + " of the lists)";
      }
    }
    decision.lines.push_back(text + ": " +
                             quoted(pxps::pathForHost(candidate, hostText)));
  }
  decision.lines.push_back("  winner: " + labels.back() + " (" +
                           ruleText(ordered, labels) + ")");
  decision.installPath = pxps::pathForHost(ordered.back(), hostText);
  std::vector<std::string> elsewhere =
      registryNearMisses(observer.searched(), config->options.search);
  if (ordered.back().getName() == pxps::kPreviousInstallName) {
    const std::vector<std::string> other = earlierInstallationOfTheOtherBuild(
        config->options.search, pxps::pathForHost(ordered.back(), hostText),
        [&](const std::string& text) { return host.expand(text); });
    elsewhere.insert(elsewhere.end(), other.begin(), other.end());
  } else {
    const std::string& key =
        config->texts[pxps::ConfigParameter::kInstallPathKey];
    const std::string& label =
        config->texts[pxps::ConfigParameter::kInstallPathLabel];
    bool slip = false;
    for (const auto& hints : {valuesBesideTheLabel(key, label, slip),
                              earlierInstallationElsewhere(key, label)}) {
      elsewhere.insert(elsewhere.end(), hints.begin(), hints.end());
    }
    if (slip) ++decision.slips;
  }
  decision.hints.insert(decision.hints.end(), elsewhere.begin(),
                        elsewhere.end());
  return decision;
}

}  // namespace pxhost
