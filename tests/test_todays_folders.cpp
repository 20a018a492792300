// Through the shipped DLL: Adobe's shared folder, PhotoLine and PhotoPlus,
// and the one separator between a recorded folder and what is joined to
// it, in the search for today's editors.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/registry_view.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxtest::kElements;
using pxtest::kPhotoLine;
using pxtest::kPhotoPlus;
using pxtest::kPhotoshop;
using pxtest::kProductSuffix;
using pxtest::kWindowsKey;
using pxtest::ObservedSession;
using pxtest::RegistryTree;
using pxtest::RegistryView;

const std::string kDefault = "C:\\Default";
const std::string kShared = "C:\\Common\\Adobe\\Plug-Ins\\CC" + kProductSuffix;

struct Outcome {
  std::string installPath;
  std::string paths;
  std::vector<std::string> opened;
  std::size_t boxes = 0;
};

Outcome runWith(const std::string& editors, const char* architecture = "x86") {
  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir", kDefault);
  session.host.setParameter("Config", "Editors", editors);
  session.host.setParameter("Config", "PluginArchitecture", architecture);
  session.host.setParameter("Config", "PathListVariable", "Paths");
  session.startRunEnd();
  EXPECT_EQ(session.registry.openKeys(), 0u);
  return {session.installPath().value_or("(unwritten)"),
          session.host.variable("Paths").value_or("(unwritten)"),
          pxtest::openedKeyPaths(session.registry),
          session.plugin.boxes().size()};
}

void setCommonFiles(RegistryTree& r, const std::optional<std::string>& text,
                    RegistryView view = RegistryView::k32Bit) {
  r.replaceSystemValue(
      HKEY_LOCAL_MACHINE, kWindowsKey, "CommonFilesDir", REG_SZ,
      text ? std::optional<std::string>(*text + '\0') : std::nullopt, view);
}

bool opens(const Outcome& outcome, const std::string& key) {
  for (const std::string& opened : outcome.opened) {
    if (opened == key) return true;
  }
  return false;
}

struct SharedCase {
  const char* label;
  std::function<void(RegistryTree&)> build;
  const char* editors;
  std::string paths;  // best first
};

const SharedCase kSharedCases[] = {
    {"named alone: the highest Photoshop from CC on gives its version, and "
     "Photoshop's own folders are no candidates",
     [](RegistryTree& r) {
       r.addPhotoshop("70.0", "C:\\CC");
       r.addPhotoshop("120.0", "C:\\CC 2018");
       r.addPhotoshop("60.0", "C:\\CS6");
       // Elements 120 is below it at the same version, 121 above.
       r.setString(HKEY_LOCAL_MACHINE, kElements + "120.0\\PluginPath", "",
                   "C:\\PSE 120");
       r.setString(HKEY_LOCAL_MACHINE, kElements + "121.0\\PluginPath", "",
                   "C:\\PSE 121");
       setCommonFiles(r, "C:\\Common");
     },
     "Photoshop shared folder, Photoshop Elements",
     "C:\\PSE 121" + kProductSuffix + "\r\n" + kShared + "\r\nC:\\PSE 120" +
         kProductSuffix + "\r\n" + kDefault},
    {"beside Photoshop: above Photoshop's own folder of the same version",
     [](RegistryTree& r) {
       r.addPhotoshop("190.0", "C:\\PS 2025");
       setCommonFiles(r, "C:\\Common\\\\");
     },
     "Photoshop, photoshop SHARED folder ",
     kShared + "\r\nC:\\PS 2025" + kProductSuffix + "\r\n" + kDefault},
    {"no Photoshop from CC on",
     [](RegistryTree& r) {
       r.addPhotoshop("60.0", "C:\\CS6");
       r.addPhotoshop("69.9", "C:\\Almost");
       setCommonFiles(r, "C:\\Common");
     },
     "Photoshop shared folder", kDefault},
    {"a Photoshop from CC on whose key gives no folder",
     [](RegistryTree& r) {
       r.addKey(HKEY_LOCAL_MACHINE, kPhotoshop + "190.0");
       r.addPhotoshop("190.5", "");
       setCommonFiles(r, "C:\\Common");
     },
     "Photoshop shared folder", kDefault},
    {"CommonFilesDir absent",
     [](RegistryTree& r) {
       r.addPhotoshop("190.0", "C:\\PS 2025");
       setCommonFiles(r, std::nullopt);
     },
     "Photoshop, Photoshop shared folder",
     "C:\\PS 2025" + kProductSuffix + "\r\n" + kDefault},
    {"CommonFilesDir of backslashes alone",
     [](RegistryTree& r) {
       r.addPhotoshop("190.0", "C:\\PS 2025");
       setCommonFiles(r, "\\\\");
     },
     "Photoshop, Photoshop shared folder",
     "C:\\PS 2025" + kProductSuffix + "\r\n" + kDefault},
    {"CommonFilesDir over the 512 bytes read",
     [](RegistryTree& r) {
       r.addPhotoshop("190.0", "C:\\PS 2025");
       setCommonFiles(r, "C:\\" + std::string(509, 'c'));
     },
     "Photoshop, Photoshop shared folder",
     "C:\\PS 2025" + kProductSuffix + "\r\n" + kDefault},
    {"not named: Common Files is never read",
     [](RegistryTree& r) {
       r.addPhotoshop("190.0", "C:\\PS 2025");
       setCommonFiles(r, "C:\\Common");
     },
     "Photoshop", "C:\\PS 2025" + kProductSuffix + "\r\n" + kDefault},
};

TEST(SharedFolder, OfferedForAPhotoshopFromCCOnWhenNamed) {
  for (const SharedCase& c : kSharedCases) {
    SCOPED_TRACE(c.label);
    RegistryTree registry;
    c.build(registry);
    const Outcome outcome = runWith(c.editors);
    EXPECT_EQ(outcome.boxes, 0u);
    EXPECT_EQ(outcome.paths, c.paths);
    EXPECT_EQ(outcome.installPath, c.paths.substr(0, c.paths.find('\r')));
    // Read only when a Photoshop that loads the folder was found.
    const bool read = std::string(c.label).rfind("CommonFilesDir", 0) == 0 ||
                      c.paths.find(kShared) != std::string::npos;
    EXPECT_EQ(opens(outcome, std::string("HKLM\\") + kWindowsKey), read);
  }
}

// The plug-in's view decides both the Photoshop and the Common Files read:
// a 64-bit plug-in gets the 64-bit folder, a 32-bit one the (x86) folder
// that 32-bit Photoshop CC loads. An earlier installation still wins.
TEST(SharedFolder, ReadInThePluginsViewAndBelowAnEarlierInstallation) {
  const bool windows64 = pxhost::runsOn64BitWindows();
  RegistryTree registry;
  registry.addPhotoshop("70.0", "C:\\CC 32-bit");
  registry.addPhotoshop("190.0", "C:\\PS 2025", RegistryView::k64Bit);
  setCommonFiles(registry, "C:\\Common32", RegistryView::k32Bit);
  if (windows64) setCommonFiles(registry, "C:\\Common64", RegistryView::k64Bit);
  const char* editors = "Photoshop shared folder";
  EXPECT_EQ(runWith(editors, "x86").installPath,
            "C:\\Common32\\Adobe\\Plug-Ins\\CC" + kProductSuffix);
  if (windows64) {
    EXPECT_EQ(runWith(editors, "x64").installPath,
              "C:\\Common64\\Adobe\\Plug-Ins\\CC" + kProductSuffix);
  }
  registry.setString(HKEY_CURRENT_USER, "Software\\PxTest", "InstallDir",
                     "D:\\Earlier");
  EXPECT_EQ(runWith(editors).installPath, "D:\\Earlier");
}

// PhotoLine: one key for both architectures, its newer value first,
// version 0. PhotoPlus: the machine's record in the plug-in's view, then
// the user's, which only 32-bit builds read.
TEST(TodaysFolders, PhotoLineAndPhotoPlus) {
  const bool windows64 = pxhost::runsOn64BitWindows();
  RegistryTree registry;
  registry.setString(HKEY_CURRENT_USER, kPhotoLine, "PlugInPathNew1",
                     "C:\\PhotoLine\\New");
  registry.setString(HKEY_CURRENT_USER, kPhotoLine, "PlugInPath",
                     "C:\\PhotoLine\\Old");
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoPlus + "10.0\\Directories",
                     "PluginRootDir", "C:\\PP 10");
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoPlus + "18.0\\Directories",
                     "PluginRootDir", "C:\\PP 18 64", RegistryView::k64Bit);
  registry.setString(HKEY_CURRENT_USER, kPhotoPlus + "12.0\\Directories",
                     "PluginRootDir", "C:\\PP 12");
  const std::string photoLine = "C:\\PhotoLine\\New" + kProductSuffix;

  const Outcome x86 = runWith("PhotoLine, PhotoPlus");
  EXPECT_EQ(x86.boxes, 0u);
  // A 32-bit Windows has one view, which holds both machine keys.
  const std::string machine64 =
      windows64 ? "" : "C:\\PP 18 64" + kProductSuffix + "\r\n";
  EXPECT_EQ(x86.paths, machine64 + "C:\\PP 12" + kProductSuffix +
                           "\r\nC:\\PP 10" + kProductSuffix + "\r\n" +
                           photoLine + "\r\n" + kDefault);
  EXPECT_EQ(runWith("PhotoLine").installPath, photoLine);

  const Outcome x64 = runWith("PhotoLine, PhotoPlus", "x64");
  EXPECT_EQ(x64.boxes, 0u);
  EXPECT_FALSE(opens(x64, "HKCU\\Software\\Serif\\PhotoPlus"));
  if (windows64) {
    EXPECT_EQ(x64.paths, "C:\\PP 18 64" + kProductSuffix + "\r\n" + photoLine +
                             "\r\n" + kDefault);
  } else {
    EXPECT_EQ(x64.paths, kDefault);
  }
}

// A folder recorded with trailing backslashes is joined with one; the list
// then holds a folder recorded both ways once. The classic search
// joins as it always did.
TEST(TodaysFolders, OneSeparatorBeforeWhatIsJoined) {
  RegistryTree registry;
  registry.addPhotoshop("170.0", "C:\\PS 2024\\Plug-Ins\\\\");
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "180.0",
                     "ApplicationPath", "C:\\PS 2024\\");
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "181.0",
                     "ApplicationPath", "\\\\");  // no folder: the next form
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "181.0\\ApplicationPath",
                     "", "C:\\PS 181");
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "182.0", "PluginPath",
                     "\\");
  registry.setString(HKEY_LOCAL_MACHINE,
                     "Software\\Adobe\\Photoshop Elements\\22.0", "PluginPath",
                     "C:\\PSE\\");
  const Outcome outcome = runWith("Photoshop, Photoshop Elements");
  EXPECT_EQ(outcome.boxes, 0u);
  EXPECT_EQ(outcome.paths, "C:\\PS 181\\Plug-ins" + kProductSuffix +
                               "\r\nC:\\PS 2024\\Plug-ins" + kProductSuffix +
                               "\r\nC:\\PSE" + kProductSuffix + "\r\n" +
                               kDefault);

  ObservedSession classic("HKCU\\Software\\PxTest", "InstallDir", kDefault);
  classic.startRunEnd();
  // "\" is the current drive's root, no plug-in folder; the folder with
  // its trailing backslashes is taken as recorded.
  EXPECT_EQ(classic.installPath(),
            "C:\\PS 2024\\Plug-Ins\\\\" + kProductSuffix);
}

}  // namespace
