// The name list through the shipped DLL: one name for each line of the path
// list, from the table of the names people know the editors by.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "host/list_lines.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxtest::kCorel;
using pxtest::kCorelX;
using pxtest::kElements;
using pxtest::kJasc;
using pxtest::kPhotoLine;
using pxtest::kPhotoPlus;
using pxtest::kPhotoshop;
using pxtest::kProductSuffix;
using pxtest::kWindowsKey;
using pxtest::ObservedSession;
using pxtest::RegistryTree;
using pxtest::RegistryView;

const char kEveryEditor[] =
    "Photoshop, Photoshop shared folder, Photoshop Elements, Paint Shop Pro, "
    "PhotoLine, PhotoPlus";

// Every rule of the name table at once, in the 32-bit view that a 32-bit
// plug-in reads on either Windows.
TEST(NameList, NamesEveryLineOfThePathList) {
  RegistryTree registry;
  registry.addPhotoshop("8.0", "C:\\PS CS");
  registry.addPhotoshop("100.0", "C:\\PS 2015.5");
  registry.addPhotoshop("130.0", "C:\\PS 2019");
  registry.addPhotoshop("7.5", "C:\\Same");  // a line shared with PhotoPlus
  registry.setString(HKEY_LOCAL_MACHINE, kElements + "22.0\\PluginPath", "",
                     "C:\\PSE 2024");
  registry.setString(HKEY_LOCAL_MACHINE, kElements + "15.0\\PluginPath", "",
                     "C:\\PSE 15");
  registry.addPaintShopPro("Paint Shop Pro 9", "C:\\PSP 9\\Filters");
  registry.addNumberedFolder(kJasc + "Paint Shop Pro 9", 0,
                             "C:\\PSP 9\\PlugIns");
  registry.addNumberedFolder(kCorel + "12.5", 0, "C:\\PSP X2U");
  registry.addNumberedFolder(kCorel + "14", 0, "C:\\PSP 14");
  registry.addNumberedFolder(kCorel + "13", 0, "C:\\PSP X3");
  // One folder in both of its forms, the second written otherwise, and
  // one more: two lines, so one numbered.
  registry.addPaintShopPro("Paint Shop Pro 8", "C:\\PSP 8");
  registry.addNumberedFolder(kJasc + "Paint Shop Pro 8", 0, "c:\\psp 8\\");
  registry.addNumberedFolder(kJasc + "Paint Shop Pro 8", 1, "C:\\PSP 8\\More");
  registry.addNumberedFolder(kCorelX + "x7", 0, "C:\\PSP X7");
  registry.addNumberedFolder(kCorelX + "X9", 0, "C:\\PSP X9\\A");
  registry.addNumberedFolder(kCorelX + "X9", 1, "C:\\PSP X9\\B");
  registry.setString(HKEY_CURRENT_USER, kPhotoLine, "PlugInPath",
                     "C:\\PhotoLine");
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoPlus + "11.0\\Directories",
                     "PluginRootDir", "c:\\same\\");
  registry.setString(HKEY_CURRENT_USER, kPhotoPlus + "19.0\\Directories",
                     "PluginRootDir", "C:\\PhotoPlus 19");
  registry.replaceSystemValue(HKEY_LOCAL_MACHINE, kWindowsKey, "CommonFilesDir",
                              REG_SZ, std::string("C:\\Common\0", 10),
                              RegistryView::k32Bit);
  registry.setString(HKEY_CURRENT_USER, "Software\\PxTest", "InstallDir",
                     "D:\\Earlier");

  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                          "C:\\Default");
  session.host.setParameter("Config", "Editors", kEveryEditor);
  session.host.setParameter("Config", "PathListVariable", "Paths");
  session.host.setParameter("Config", "NameListVariable", "%NamesVar%");
  session.host.setVariable("NamesVar", "Names");
  session.startRunEnd();

  // Best first; of one version key's folders the one found later first.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"D:\\Earlier", "Earlier installation"},
      {"C:\\Common\\Adobe\\Plug-Ins\\CC" + kProductSuffix,
       "Adobe Photoshop CC and later (shared folder)"},
      {"C:\\PS 2019" + kProductSuffix, "Adobe Photoshop CC 2019"},
      {"C:\\PS 2015.5" + kProductSuffix, "Adobe Photoshop CC 2015.5"},
      {"C:\\PSE 2024" + kProductSuffix, "Adobe Photoshop Elements 2024"},
      {"C:\\PhotoPlus 19" + kProductSuffix, "Serif PhotoPlus 19"},
      {"C:\\PSP X9\\B" + kProductSuffix, "Corel PaintShop Pro X9 (folder 2)"},
      {"C:\\PSP X9\\A" + kProductSuffix, "Corel PaintShop Pro X9"},
      {"C:\\PSP X7" + kProductSuffix, "Corel PaintShop Pro X7"},
      {"C:\\PSE 15" + kProductSuffix, "Adobe Photoshop Elements 15"},
      {"C:\\PSP 14" + kProductSuffix, "Corel Paint Shop Pro 14"},
      {"C:\\PSP X3" + kProductSuffix, "Corel Paint Shop Photo Pro X3"},
      {"C:\\PSP X2U" + kProductSuffix,
       "Corel Paint Shop Pro Photo X2 Ultimate"},
      // Photoshop 7.5's folder too, as the better candidate names it.
      {"c:\\same" + kProductSuffix, "Serif PhotoPlus 11"},
      {"C:\\PSP 9\\PlugIns" + kProductSuffix,
       "Jasc Paint Shop Pro 9 (folder 2)"},
      {"C:\\PSP 9\\Filters" + kProductSuffix, "Jasc Paint Shop Pro 9"},
      {"C:\\PS CS" + kProductSuffix, "Adobe Photoshop CS"},
      {"C:\\PSP 8\\More" + kProductSuffix, "Jasc Paint Shop Pro 8 (folder 2)"},
      {"c:\\psp 8" + kProductSuffix, "Jasc Paint Shop Pro 8"},
      {"C:\\PhotoLine" + kProductSuffix, "PhotoLine"},
      {"C:\\Default", "Default folder"},
  };
  EXPECT_TRUE(session.plugin.boxes().empty());
  const auto paths = session.host.variable("Paths");
  const auto names = session.host.variable("Names");
  ASSERT_TRUE(paths && names);
  const std::vector<std::string> pathLines = pxhost::listLines(*paths);
  const std::vector<std::string> nameLines = pxhost::listLines(*names);
  ASSERT_EQ(pathLines.size(), nameLines.size()) << *paths << "\n" << *names;
  std::vector<std::pair<std::string, std::string>> lines;
  for (std::size_t i = 0; i < pathLines.size(); ++i) {
    lines.emplace_back(pathLines[i], nameLines[i]);
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(session.registry.openKeys(), 0u);
}

// The classic search, each of its folders
// named; the names come right after InstallPath when no path list is asked
// for.
TEST(NameList, StandsAloneAndNamesTheFirstSearchToo) {
  RegistryTree registry;
  registry.addPhotoshop("8.0", "C:\\PS CS");
  registry.addPhotoshop("CS7", "C:\\PS CS7");
  registry.addPaintShopPro("Paint Shop Pro 7", "C:\\PSP 7");
  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                          "C:\\Default");
  session.host.setParameter("Config", "NameListVariable", "Names");
  session.startRunEnd();
  EXPECT_TRUE(session.plugin.boxes().empty());
  EXPECT_EQ(session.host.variable("Names"),
            "Adobe Photoshop CS\r\nJasc Paint Shop Pro 7\r\n"
            "Adobe Photoshop CS7\r\nDefault folder");
  const std::vector<std::string> lines = pxtest::callLines(session.host);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "CM_SETVARIABLE InstallPath = C:\\PS CS" + kProductSuffix);
  EXPECT_EQ(lines.back().rfind("CM_SETVARIABLE Names = ", 0), 0u);
}

}  // namespace
