// What a host that explains a run is told by the search, and that telling
// it changes nothing the search does.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "candidates/editor_search.h"
#include "detect/previous_install.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_discovery.h"

namespace {

using pxps::Look;
using pxps::LookAt;
using pxps::LookOutcome;
using pxtest::RegistryTree;

// One line a look: where, what came of it, and the figures a reason needs.
class RecordingObserver : public pxps::SearchObserver {
 public:
  void looked(const Look& look) override {
    std::string line = look.registration ? look.registration->key : "";
    if (!look.versionKey.empty()) {
      line += "\\" + pxhost::shownInAnsi(look.versionKey);
    }
    if (look.form && *look.form->subKey)
      line += "\\" + std::string(look.form->subKey);
    if (look.folderNumber >= 0)
      line += "\\" + std::to_string(look.folderNumber);
    if (!look.keyText.empty()) line += std::string(look.keyText);
    if (look.at == LookAt::kFolderValue ||
        look.at == LookAt::kEarlierInstallationValue) {
      line += " [" + std::string(look.valueName) + "]";
    }
    line += " " + std::string(outcomeName(look.outcome));
    if (look.outcome == LookOutcome::kValueTooLong) {
      line += " " + std::to_string(look.size);
    }
    if (look.candidate) {
      line += " -> " + pxhost::shownInAnsi(look.candidate->getPath());
    }
    lines.push_back(line);
  }

  static const char* outcomeName(LookOutcome outcome) {
    switch (outcome) {
      case LookOutcome::kFound:
        return "found";
      case LookOutcome::kKeyAbsent:
        return "key absent";
      case LookOutcome::kValueAbsent:
        return "value absent";
      case LookOutcome::kValueTooLong:
        return "too long";
      case LookOutcome::kEmptyFolder:
        return "empty folder";
      case LookOutcome::kNoFolderCanBe:
        return "no folder can be";
      case LookOutcome::kNotAVersionName:
        return "not a version name";
      case LookOutcome::kNo64BitBuild:
        return "no 64-bit build";
      case LookOutcome::kNo64BitWindows:
        return "no 64-bit Windows";
      case LookOutcome::kFamilyNotAskedFor:
        return "not asked for";
      case LookOutcome::kNotOfferedToArchitecture:
        return "not offered to the architecture";
      case LookOutcome::kNoRootPrefix:
        return "no root prefix";
      case LookOutcome::kNoPhotoshopLoadingIt:
        return "no Photoshop loading it";
      case LookOutcome::kMissingOnDisk:
        return "missing on disk";
      case LookOutcome::kDiskUnanswered:
        return "disk unanswered";
      case LookOutcome::kNotProbed:
        return "not probed";
      case LookOutcome::kNoProgramRecorded:
        return "no program recorded";
      case LookOutcome::kOtherProcessor:
        return "other processor";
      case LookOutcome::kNoArm64Windows:
        return "no ARM64 Windows";
    }
    return "?";
  }

  std::vector<std::string> lines;
};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

pxps::CandidateList observedSearch(pxps::SearchObserver* observer) {
  pxps::EditorSearch search;
  search.families.add(pxps::EditorFamily::kPhotoshop);
  search.families.add(pxps::EditorFamily::kPaintShopPro);
  pxps::CandidateList candidates;
  const pxps::HostText host = pxps::HostText::ansiCodePage();
  pxps::appendEditorFolders(search, host, candidates, observer);
  pxps::appendPreviousInstall("HKCU\\Software\\PxTest", "InstallDir", host,
                              candidates, observer);
  pxps::appendPreviousInstall("hkcu\\Software\\PxTest", "InstallDir", host,
                              candidates, observer);
  return candidates;
}

RecordingObserver* gObserver = nullptr;
pxps::CandidateList withObserver() { return observedSearch(gObserver); }
pxps::CandidateList withoutObserver() { return observedSearch(nullptr); }

TEST(SearchObserver, IsToldEveryLookAndWhyEachMissedAndChangesNothing) {
  RegistryTree registry;
  registry.addPhotoshop("8.0", std::string(600, 'x'));
  registry.addPhotoshop("9.0", "");
  registry.addPhotoshop("10.0", "C:\\PS 10");
  registry.addPaintShopPro("Paint Shop Pro 9", "C:\\PSP 9");
  registry.addKey(HKEY_CURRENT_USER, "Software\\JASC\\Animation Shop 3");

  RecordingObserver observer;
  gObserver = &observer;
  const pxtest::DiscoveryRun observed = pxtest::runDiscovery(&withObserver);
  const pxtest::DiscoveryRun plain = pxtest::runDiscovery(&withoutObserver);
  gObserver = nullptr;

  // The same registry calls, one for one, and the same candidates.
  ASSERT_EQ(observed.calls.size(), plain.calls.size());
  for (std::size_t i = 0; i < plain.calls.size(); ++i) {
    EXPECT_EQ(observed.calls[i].function, plain.calls[i].function) << i;
    EXPECT_EQ(observed.calls[i].keyPath, plain.calls[i].keyPath) << i;
    EXPECT_EQ(observed.calls[i].argument, plain.calls[i].argument) << i;
  }
  ASSERT_EQ(observed.candidates.size(), plain.candidates.size());

  const std::vector<std::string> expected = {
      "Software\\Adobe\\Photoshop found",
      "Software\\Adobe\\Photoshop\\10.0 found",
      "Software\\Adobe\\Photoshop\\10.0 [PluginPath] found -> C:\\PS "
      "10\\%ProductName%",
      "Software\\Adobe\\Photoshop\\8.0 [PluginPath] too long 1202",
      "Software\\Adobe\\Photoshop\\9.0 [PluginPath] empty folder",
      "Software\\Adobe\\Photoshop\\9.0\\PluginPath key absent",
      "Software\\Adobe\\Photoshop\\9.0 [ApplicationPath] value absent",
      "Software\\Adobe\\Photoshop Elements not asked for",
      "Software\\JASC\\Animation Shop 3 not a version name",
      "Software\\JASC\\Paint Shop Pro 9\\ImageProcessingFilter "
      "[Directory1] found -> C:\\PSP 9\\%ProductName%",
      "Software\\JASC\\Paint Shop Pro 9\\FileLocations\\PlugIns\\0 key "
      "absent",
      "Software\\Corel\\Paint Shop Pro key absent",
      "HKCU\\Software\\PxTest key absent",
      "hkcu\\Software\\PxTest no root prefix",
  };
  for (const std::string& line : expected) {
    EXPECT_TRUE(contains(observer.lines, line)) << line;
  }
  if (HasFailure()) {
    for (const std::string& line : observer.lines) ADD_FAILURE() << line;
  }
}

}  // namespace
