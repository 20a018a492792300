// A family that only the tests' build of the module has (PXPS_TEST_FAMILY):
// a row in the family table and a registration, and no code that names
// it. The search, the Editors parameter and its box, the name list and
// pxhost take it up as they take every shipped family.

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "candidates/editor_search.h"
#include "detect/configuration.h"
#include "detect/detect_install_dir.h"
#include "detect/path_list.h"
#include "host/windows_path.h"
#include "tests/fixtures/build_path.h"
#include "tests/fixtures/child_process.h"

namespace {

using pxps::ConfigParameter;
using pxps::EditorFamily;
using pxps::PluginArchitecture;

constexpr char kTestEditorKey[] = "Software\\pxPSPlugin tests\\Test Editor";

// The test family's registration with one version key, for the test's
// length.
class TestEditorRegistered : public ::testing::Test {
 protected:
  TestEditorRegistered() {
    HKEY version = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER,
                    (std::string(kTestEditorKey) + "\\5.0").c_str(), 0, nullptr,
                    0, KEY_WRITE, nullptr, &version, nullptr);
    const char folder[] = "C:\\Test Editor 5";
    RegSetValueExA(version, "PluginFolder", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(folder), sizeof folder);
    RegCloseKey(version);
  }
  ~TestEditorRegistered() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\pxPSPlugin tests");
  }
};

pxps::Configuration configurationWith(const std::string& editors,
                                      const std::string& architecture) {
  pxps::Configuration config;
  config.texts[ConfigParameter::kInstallPathKey] = "HKCU\\Software\\PxTest";
  config.texts[ConfigParameter::kInstallPathLabel] = "InstallDir";
  config.texts[ConfigParameter::kDefaultPath] = "C:\\Default";
  config.texts[ConfigParameter::kEditors] = editors;
  config.texts[ConfigParameter::kPluginArchitecture] = architecture;
  config.texts[ConfigParameter::kNameListVariable] = "Names";
  pxps::OptionFault fault;
  EXPECT_TRUE(pxps::parseEditorOptions(config.texts, config.options, fault));
  return config;
}

TEST_F(TestEditorRegistered, TheSearchFindsAndNamesItsFolders) {
  const pxps::HostText host = pxps::HostText::ansiCodePage();
  const pxps::CandidateList ordered =
      pxps::orderedCandidates(configurationWith(" testeditor ", "x64"), host);
  ASSERT_EQ(ordered.size(), 2u);
  const pxps::PSPlugDir& winner = ordered.back();
  EXPECT_EQ(winner.getName(), "Test Editor");
  EXPECT_EQ(winner.getVersion(), 5.0f);
  EXPECT_EQ(winner.getPath(), L"C:\\Test Editor 5\\%ProductName%");
  std::string names;
  pxps::preferenceList(ordered, host, &names);
  EXPECT_EQ(names, "Test Editor 5\r\nDefault folder");
}

// Its row offers it to x64 plug-ins alone: for x86 its key is not read.
TEST_F(TestEditorRegistered, IsOfferedOnlyToTheArchitecturesOfItsRow) {
  const pxps::CandidateList ordered = pxps::orderedCandidates(
      configurationWith("Test Editor", "x86"), pxps::HostText::ansiCodePage());
  ASSERT_EQ(ordered.size(), 1u);
  EXPECT_EQ(ordered.back().getName(), pxps::kDefaultName);
}

TEST(TestEditorFamily, TheEditorsBoxListsIt) {
  pxps::ConfigTexts given;
  given[ConfigParameter::kEditors] = "Test Editors";
  pxps::EditorOptions options;
  pxps::OptionFault fault;
  ASSERT_FALSE(pxps::parseEditorOptions(given, options, fault));
  EXPECT_EQ(pxps::configurationBoxText(fault),
            "There appears to be an error in the Pelorin configuration\n"
            "file used to create this installer: the Editors parameter\n"
            "of the \"Config\" ParamGroup of pxPSPlugin is \"Test Editors\".\n"
            "Its item \"Test Editors\" is none of the families below.\n"
            "Give it a comma-separated list of any of Photoshop,\n"
            "Photoshop Elements, Paint Shop Pro (or PaintShop Pro),\n"
            "Photoshop shared folder, PhotoLine, PhotoPlus, Affinity\n"
            "Photo, Affinity and Test Editor (or TestEditor),\n"
            "or leave it empty.\n");
}

// pxhost's decision is the module's own code: it reads the row's
// registration, names it and lets it win. (The DLL beside it is the
// shipped one, which has no such family: the run is not the decision.)
TEST(TestEditorFamily, PxhostExplainsItsFolders) {
  const std::string machine =
      std::string(FAMILY_ROW_SCRATCH_DIR) + "/test-editor.reg";
  std::ofstream(pxtest::ansiWindowsPath(machine), std::ios::binary)
      << "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\pxPSPlugin tests\\Test Editor\\5.0]\r\n"
         "\"PluginFolder\"=\"C:\\\\Test Editor 5\"\r\n";
  const pxtest::ProcessResult run = pxtest::runProcessUtf8(
      pxhost::windowsPathFor(PXHOST_TEST_FAMILY_EXE),
      {"--dll", pxhost::windowsPathFor(PXPS_SHIPPED_DLL), "--machine",
       pxhost::windowsPathFor(machine), "--param",
       "Config.InstallPathKey=HKCU\\Software\\PxTest", "--param",
       "Config.InstallPathLabel=InstallDir", "--param",
       "Config.DefaultPath=C:\\Default", "--param",
       "Config.Editors=Test Editor", "--param", "Config.PluginArchitecture=x64",
       "--param", "Config.NameListVariable=Names", "--var",
       "ProductName=Sharpen"});
  for (const char* line : {
           "    Test Editor, HKCU\\Software\\pxPSPlugin tests\\Test Editor: "
           "opened\n",
           "    1. Test Editor 5.0 (version 5), named \"Test Editor 5\": "
           "\"C:\\Test Editor 5\\%ProductName%\"\n",
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
  EXPECT_NE(run.out.find("  winner: Test Editor 5.0 ("), std::string::npos)
      << run.out;
}

}  // namespace
