// Each layout of the editor table, searched as an editor list asks for it.

#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <optional>
#include <string>

#include "candidates/editor_search.h"
#include "host/registry_view.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_box.h"
#include "tests/support/expect_discovery.h"

namespace {

using pxps::EditorFamily;
using pxps::PluginArchitecture;
using pxtest::kCorel;
using pxtest::kCorelX;
using pxtest::kElements;
using pxtest::kJasc;
using pxtest::kPhotoshop;
using pxtest::kProductSuffix;
using pxtest::RegistryTree;
using pxtest::RegistryView;

// The one family an editor list names, searched for a plug-in of one
// architecture.
template <EditorFamily family,
          PluginArchitecture architecture = PluginArchitecture::kX86>
pxps::CandidateList searchFamily() {
  pxps::EditorSearch search;
  search.families = pxps::FamilySet::of(family);
  search.architecture = architecture;
  pxps::CandidateList candidates;
  pxps::appendEditorFolders(search, pxps::HostText::ansiCodePage(), candidates);
  return candidates;
}

// Names are listed in the order the registry enumerates them: by name,
// without regard to case.
const pxtest::DiscoveryCase kPhotoshopCases[] = {
    {"each form, the first that gives a folder",
     [](RegistryTree& r) {
       r.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "120.0\\PluginPath", "",
                   "C:\\CC 2018\\Plug-ins");
       r.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "130.0", "ApplicationPath",
                   "C:\\CC 2019");
       r.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "140.0\\ApplicationPath",
                   "", "C:\\CC 2020\\");
       // An empty folder is none: the next form is read.
       r.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "150.0", "PluginPath", "");
       r.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "150.0\\PluginPath", "",
                   "C:\\CC 2021\\Plug-ins");
       r.addKey(HKEY_LOCAL_MACHINE, kPhotoshop + "160.0\\PluginPath");
       r.addPhotoshop("60.0", "C:\\CS6\\Plug-ins");
       r.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "60.0", "ApplicationPath",
                   "C:\\CS6\\");
     },
     {{120.0f, "C:\\CC 2018\\Plug-ins" + kProductSuffix},
      {130.0f, "C:\\CC 2019\\Plug-ins" + kProductSuffix},
      {140.0f, "C:\\CC 2020\\Plug-ins" + kProductSuffix},
      {150.0f, "C:\\CC 2021\\Plug-ins" + kProductSuffix},
      {60.0f, "C:\\CS6\\Plug-ins" + kProductSuffix}}},
};

const pxtest::DiscoveryCase kElementsCases[] = {
    {"the sub-key's default value first, else the value",
     [](RegistryTree& r) {
       r.setString(HKEY_LOCAL_MACHINE, kElements + "15.0\\PluginPath", "",
                   "C:\\PSE 15\\Plug-Ins");
       r.setString(HKEY_LOCAL_MACHINE, kElements + "15.0", "PluginPath",
                   "C:\\PSE 15\\Other");
       r.setString(HKEY_LOCAL_MACHINE, kElements + "9.0", "PluginPath",
                   "C:\\PSE 9\\Plug-Ins");
       r.setString(HKEY_LOCAL_MACHINE, kElements + "9.5\\PluginPath", "", "");
     },
     {{15.0f, "C:\\PSE 15\\Plug-Ins" + kProductSuffix},
      {9.0f, "C:\\PSE 9\\Plug-Ins" + kProductSuffix}}},
};

const pxtest::DiscoveryCase kPaintShopProCases[] = {
    {"Jasc: the filter folder and every numbered folder, up to a gap",
     [](RegistryTree& r) {
       r.addPaintShopPro("Paint Shop Pro 8", "C:\\PSP 8\\Filters");
       r.addNumberedFolder(kJasc + "Paint Shop Pro 8", 0, "C:\\PSP 8\\PlugIns");
       r.addNumberedFolder(kJasc + "Paint Shop Pro 9", 0, "C:\\PSP 9\\A");
       r.addNumberedFolder(kJasc + "Paint Shop Pro 9", 1, "C:\\PSP 9\\B");
       r.addNumberedFolder(kJasc + "Paint Shop Pro 9", 3, "C:\\PSP 9\\D");
       // Today's name rule: letter case as written.
       r.addNumberedFolder(kJasc + "paint shop pro 10", 0, "C:\\lower");
     },
     {{8.0f, "C:\\PSP 8\\Filters" + kProductSuffix},
      {8.0f, "C:\\PSP 8\\PlugIns" + kProductSuffix},
      {9.0f, "C:\\PSP 9\\A" + kProductSuffix},
      {9.0f, "C:\\PSP 9\\B" + kProductSuffix}}},
    {"Corel X to X3: numbered folders; one without a folder goes on",
     [](RegistryTree& r) {
       r.addNumberedFolder(kCorel + "10", 0, "C:\\PSP X");
       r.addNumberedFolder(kCorel + "12.5", 0, "");
       r.addNumberedFolder(kCorel + "12.5", 1, "C:\\PSP X2 2010");
       r.addKey(HKEY_CURRENT_USER, kCorel + "13\\FileLocations\\PlugIns\\0");
       r.addNumberedFolder(kCorel + "13", 1, "C:\\PSP X3");
     },
     {{10.0f, "C:\\PSP X" + kProductSuffix},
      {12.5f, "C:\\PSP X2 2010" + kProductSuffix},
      {13.0f, "C:\\PSP X3" + kProductSuffix}}},
    {"Corel X4 to X9: X and a number k is version 10 + k",
     [](RegistryTree& r) {
       r.addNumberedFolder(kCorelX + "Settings", 0, "C:\\not a version");
       r.addNumberedFolder(kCorelX + "X", 0, "C:\\no number");
       r.addNumberedFolder(kCorelX + "X4", 0, "C:\\PSP X4");
       r.addNumberedFolder(kCorelX + "x9", 0, "C:\\PSP X9");
       r.addNumberedFolder(kCorelX + "XI", 0, "C:\\no digit");
     },
     {{14.0f, "C:\\PSP X4" + kProductSuffix},
      {19.0f, "C:\\PSP X9" + kProductSuffix}}},
};

TEST(EditorLayouts, EachLayoutGivesItsFolders) {
  pxtest::expectEveryCase(&searchFamily<EditorFamily::kPhotoshop>, "Photoshop",
                          kPhotoshopCases);
  pxtest::expectEveryCase(&searchFamily<EditorFamily::kPhotoshopElements>,
                          "Photoshop Elements", kElementsCases);
  pxtest::expectEveryCase(&searchFamily<EditorFamily::kPaintShopPro>,
                          "Paint Shop Pro", kPaintShopProCases);
}

// A failure while one version key is handled ends in its section's box, and
// the next version key is still read.
TEST(EditorLayouts, AFailedVersionKeyIsReportedAndTheNextIsRead) {
  RegistryTree registry;
  registry.addNumberedFolder(kCorelX + "X4", 0, "C:\\PSP X4");
  registry.addNumberedFolder(kCorelX + "X5", 0, "C:\\PSP X5");
  const auto run = pxtest::runDiscovery(
      &searchFamily<EditorFamily::kPaintShopPro>,
      [](const pxhost::RegistryCall& call) -> std::optional<LONG> {
        // Memory runs out while the first folder is read.
        if (call.function == pxhost::RegistryFunction::kQueryValue &&
            call.keyPath.find("X4") != std::string::npos) {
          throw std::bad_alloc();
        }
        return std::nullopt;
      });
  pxtest::expectOneBox(run.boxes, "C++ Exception: Corel Section",
                       std::bad_alloc().what());
  ASSERT_EQ(run.candidates.size(), 1u);
  EXPECT_EQ(pxtest::ansiOf(run.candidates[0].getPath()),
            "C:\\PSP X5" + kProductSuffix);
  EXPECT_EQ(run.keysLeftOpen, 0u);
}

// For a 64-bit plug-in: the machine's 64-bit view, every key of it opened
// so; of the user's Paint Shop Pro versions those built for 64 bits, X6 on.
TEST(EditorLayouts, ASixtyFourBitPluginIsOfferedSixtyFourBitEditorsOnly) {
  const bool windows64 = pxhost::runsOn64BitWindows();
  RegistryTree registry;
  registry.addPhotoshop("60.0", "C:\\CS6 32-bit");
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "190.0\\PluginPath", "",
                     "C:\\PS 2025\\Plug-ins", RegistryView::k64Bit);
  const auto photoshop = pxtest::runDiscovery(
      &searchFamily<EditorFamily::kPhotoshop, PluginArchitecture::kX64>);
  EXPECT_TRUE(photoshop.boxes.empty());
  EXPECT_EQ(photoshop.keysLeftOpen, 0u);
  if (!windows64) {
    // No 64-bit Windows, no 64-bit editor: nothing is even looked at.
    EXPECT_TRUE(photoshop.candidates.empty());
    EXPECT_TRUE(photoshop.calls.empty());
    return;
  }
  ASSERT_EQ(photoshop.candidates.size(), 1u);
  EXPECT_EQ(pxtest::ansiOf(photoshop.candidates[0].getPath()),
            "C:\\PS 2025\\Plug-ins" + kProductSuffix);
  ASSERT_FALSE(photoshop.calls.empty());
  for (const pxhost::RegistryCall& call : photoshop.calls) {
    if (call.function == pxhost::RegistryFunction::kOpenKey) {
      EXPECT_EQ(call.access, static_cast<REGSAM>(KEY_READ | KEY_WOW64_64KEY))
          << call.argument;
    }
  }

  registry.addPaintShopPro("Paint Shop Pro 9", "C:\\PSP 9");
  registry.addNumberedFolder(kCorelX + "X5", 0, "C:\\PSP X5");
  registry.addNumberedFolder(kCorelX + "X6", 0, "C:\\PSP X6");
  const auto paintShopPro = pxtest::runDiscovery(
      &searchFamily<EditorFamily::kPaintShopPro, PluginArchitecture::kX64>);
  pxtest::expectQuietDiscovery(paintShopPro, "Paint Shop Pro",
                               {{16.0f, "C:\\PSP X6" + kProductSuffix}});
}

}  // namespace
