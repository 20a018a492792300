// The optional "Config" parameters through the shipped DLL: the editor
// list, the plug-in's architecture, the list variables and the disk's
// verification.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "host/registry_view.h"
#include "tests/fixtures/fixture_constants.h"
#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_box.h"

namespace {

using pxtest::kElements;
using pxtest::kPhotoshop;
using pxtest::kProductSuffix;
using pxtest::ObservedSession;
using pxtest::RegistryTree;
using pxtest::RegistryView;

// Serves as the session's default directory in the tests below. It comes out as InstallPath only
// where neither an editor nor an earlier installation wins, and it closes the path list unless an
// equal path came earlier.
const std::string kDefaultPath = "C:\\Default";

// A case names the parameters it sets, in this order; the rest are absent.
struct Options {
  // std::nullopt leaves a parameter unset, while "" sets it to an empty value, so the two are
  // separate inputs. The case tables fill these members by position: {"Photoshop", std::nullopt,
  // std::nullopt, std::nullopt, "YES"} reaches verifyInstalled, and a member inserted in between
  // would shift such rows.
  std::optional<std::string> editors{};
  std::optional<std::string> architecture{};
  std::optional<std::string> pathList{};
  std::optional<std::string> nameList{};
  std::optional<std::string> verifyInstalled{};
};

// A machine with one editor of each family, in the 32-bit view, and their
// folders as found.
class EditorOptions : public ::testing::Test {
 protected:
  // Three distinct folders let InstallPath alone tell which family won. With every family listed
  // Paint Shop Pro wins, whereas the classic search settles on Photoshop although the other two
  // are present.
  EditorOptions() {
    registry_.addPhotoshop("8.0", "C:\\PS 8");
    // The empty value name stands for the default value of the PluginPath key, unlike the Corel
    // entry, whose folder is in a value called "Dir".
    registry_.setString(HKEY_LOCAL_MACHINE, kElements + "9.0\\PluginPath", "",
                        "C:\\PSE 9");
    registry_.setString(HKEY_CURRENT_USER,
                        "Software\\Corel\\PaintShop Pro\\X4\\FileLocations\\"
                        "PlugIns\\0",
                        "Dir", "C:\\PSP X4");
  }

  // Passes the present options to the host under their parameter names, then drives one whole
  // start, run and end. A test makes its checks afterwards, on what the session recorded.
  static void run(ObservedSession& session, const Options& options) {
    const auto set = [&](const char* name,
                         const std::optional<std::string>& value) {
      // An absent option makes no call at all, so the plug-in meets a parameter that was never set
      // and not one that is empty.
      if (value) session.host.setParameter("Config", name, *value);
    };
    set("Editors", options.editors);
    set("PluginArchitecture", options.architecture);
    set("PathListVariable", options.pathList);
    set("NameListVariable", options.nameList);
    set("VerifyInstalled", options.verifyInstalled);
    // Must be set before the run, since "%Empty%" in a case is to expand to nothing. This is how a
    // value that is not empty as written but empty after expansion gets tested.
    session.host.setVariable("Empty", "");
    session.startRunEnd();
  }

  RegistryTree registry_;
};

// The expected results are an editor's folder from the fixture plus the product suffix. A folder
// changed in the constructor must be changed here too.
const std::string kPhotoshop8 = "C:\\PS 8" + kProductSuffix;
const std::string kElements9 = "C:\\PSE 9" + kProductSuffix;
const std::string kPaintShopProX4 = "C:\\PSP X4" + kProductSuffix;

struct AcceptedCase {
  const char* label;
  Options options;
  std::string installPath;
};

// Case and blanks around items do not matter; an empty value is an absent
// one; the families named decide who can win.
const AcceptedCase kAcceptedCases[] = {
    {"no optional parameter: the classic search", {}, kPhotoshop8},
    {"all empty, after expansion too", {"", "%Empty%", "%Empty%"}, kPhotoshop8},
    {"Photoshop Elements only", {"Photoshop Elements"}, kElements9},
    {"every family, in any case and with blanks",
     {" photoshop ,PHOTOSHOP ELEMENTS,\tpaint shop pro "},
     kPaintShopProX4},
    {"PaintShop Pro spelled as Corel does", {"PaintShop Pro"}, kPaintShopProX4},
    {"a family named twice", {"Photoshop,photoshop"}, kPhotoshop8},
    {"x86 given", {"Photoshop", " X86 "}, kPhotoshop8},
    {"VerifyInstalled yes or no in any case, or empty",
     {"Photoshop", std::nullopt, std::nullopt, std::nullopt, "YES"},
     kPhotoshop8},
    {"VerifyInstalled no",
     {"Photoshop", std::nullopt, std::nullopt, std::nullopt, " No"},
     kPhotoshop8},
    {"VerifyInstalled empty after expansion",
     {"Photoshop", std::nullopt, std::nullopt, std::nullopt, "%Empty%"},
     kPhotoshop8},
    // Read only with an editor list, where it applies.
    {"VerifyInstalled faulty, without an editor list",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "maybe"},
     kPhotoshop8},
};

// The fixture puts no InstallDir under the PxTest key, so no earlier installation competes and an
// editor's folder has to win in each case.
TEST_F(EditorOptions, AcceptedValuesChooseTheFamilies) {
  for (const AcceptedCase& c : kAcceptedCases) {
    SCOPED_TRACE(c.label);
    // A new session for each case keeps host variables, boxes and recorded calls of one case out
    // of the next; only the registry tree is shared.
    ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                            kDefaultPath);
    run(session, c.options);
    EXPECT_TRUE(session.plugin.boxes().empty());
    // Comparing the whole list of writes, not the final value, also fails a run that sets
    // InstallPath twice, even to the same path.
    EXPECT_EQ(pxtest::installPathWrites(session.host),
              std::vector<std::string>{c.installPath});
    // Zero means that the run closed each key it opened.
    EXPECT_EQ(session.registry.openKeys(), 0u);
  }
}

// A family not named is not looked at: no registry call under its keys.
TEST_F(EditorOptions, AFamilyNotNamedIsNeverRead) {
  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir", kDefaultPath);
  run(session, {"Photoshop Elements"});
  // The comparison is exact, so order and repetition count: the family's own key, then the one
  // version below it, then the key of the earlier installation. The fixture's Photoshop and Corel
  // keys exist but must not turn up here.
  const std::vector<std::string> opened = {
      "HKLM\\Software\\Adobe\\Photoshop Elements",
      "HKLM\\Software\\Adobe\\Photoshop Elements\\9.0\\PluginPath",
      "HKCU\\Software\\PxTest",
  };
  EXPECT_EQ(pxtest::openedKeyPaths(session.registry), opened);
}

struct FaultyCase {
  const char* label;
  Options options;
  // The full text of the box, or nullptr where it is enough that the box names the right
  // parameter.
  const char* text;
};

// The texts quote the value as given and count items from 1: in "Photoshop,,Paint Shop Pro" the
// empty one is item 2. The row with both "GIMP" and "arm" expects the complaint about Editors,
// which fixes the order in which the two are checked.
const FaultyCase kFaultyCases[] = {
    {"an unknown family",
     {"Photoshop, GIMP"},
     "There appears to be an error in the Pelorin configuration\n"
     "file used to create this installer: the Editors parameter\n"
     "of the \"Config\" ParamGroup of pxPSPlugin is \"Photoshop, GIMP\".\n"
     "Its item \"GIMP\" is none of the families below.\n"
     "Give it a comma-separated list of any of Photoshop,\n"
     "Photoshop Elements, Paint Shop Pro (or PaintShop Pro),\n"
     "Photoshop shared folder, PhotoLine, PhotoPlus, Affinity\n"
     "Photo and Affinity, or leave it empty.\n"},
    {"an empty item",
     {"Photoshop,,Paint Shop Pro"},
     "There appears to be an error in the Pelorin configuration\n"
     "file used to create this installer: the Editors parameter\n"
     "of the \"Config\" ParamGroup of pxPSPlugin is "
     "\"Photoshop,,Paint Shop Pro\".\n"
     "Its item 2 is empty.\n"
     "Give it a comma-separated list of any of Photoshop,\n"
     "Photoshop Elements, Paint Shop Pro (or PaintShop Pro),\n"
     "Photoshop shared folder, PhotoLine, PhotoPlus, Affinity\n"
     "Photo and Affinity, or leave it empty.\n"},
    {"a list of blanks", {" "}, nullptr},
    {"a family split by a blank", {"Photo shop"}, nullptr},
    {"an unknown architecture",
     {"Photoshop", "arm"},
     "There appears to be an error in the Pelorin configuration\n"
     "file used to create this installer: the PluginArchitecture\n"
     "parameter of the \"Config\" ParamGroup of pxPSPlugin is \"arm\".\n"
     "Give it x86, x64 or arm64, or leave it empty for x86.\n"},
    {"VerifyInstalled neither yes nor no",
     {"Photoshop", std::nullopt, std::nullopt, std::nullopt, "true"},
     "There appears to be an error in the Pelorin configuration\n"
     "file used to create this installer: the VerifyInstalled\n"
     "parameter of the \"Config\" ParamGroup of pxPSPlugin is \"true\".\n"
     "Give it yes or no, or leave it empty.\n"},
    {"VerifyInstalled as a number",
     {"Photoshop", std::nullopt, std::nullopt, std::nullopt, "1"},
     nullptr},
    {"VerifyInstalled of blanks",
     {"Photoshop", std::nullopt, std::nullopt, std::nullopt, "  "},
     nullptr},
    {"VerifyInstalled with a word after it",
     {"Photoshop", std::nullopt, std::nullopt, std::nullopt, "yes please"},
     nullptr},
    {"an architecture given without a list", {std::nullopt, "x32"}, nullptr},
    {"the first faulty value is the one reported",
     {"GIMP", "arm"},
     "There appears to be an error in the Pelorin configuration\n"
     "file used to create this installer: the Editors parameter\n"
     "of the \"Config\" ParamGroup of pxPSPlugin is \"GIMP\".\n"
     "Its item \"GIMP\" is none of the families below.\n"
     "Give it a comma-separated list of any of Photoshop,\n"
     "Photoshop Elements, Paint Shop Pro (or PaintShop Pro),\n"
     "Photoshop shared folder, PhotoLine, PhotoPlus, Affinity\n"
     "Photo and Affinity, or leave it empty.\n"},
    {"the shared folder's item with a blank too many",
     {"Photoshop shared  folder"},
     nullptr},
    {"a path list named as the winner's variable",
     {"Photoshop", std::nullopt, "installpath"},
     "There appears to be an error in the Pelorin configuration\n"
     "file used to create this installer: the PathListVariable\n"
     "parameter of the \"Config\" ParamGroup of pxPSPlugin is "
     "\"installpath\".\n"
     "Give it the name of an installer variable other than\n"
     "InstallPath and ProductName, or leave it empty.\n"},
    {"a path list named ProductName",
     {std::nullopt, std::nullopt, "PRODUCTNAME"},
     nullptr},
    {"a name list named ProductName",
     {std::nullopt, std::nullopt, std::nullopt, "ProductName"},
     "There appears to be an error in the Pelorin configuration\n"
     "file used to create this installer: the NameListVariable\n"
     "parameter of the \"Config\" ParamGroup of pxPSPlugin is "
     "\"ProductName\".\n"
     "Give it the name of an installer variable other than\n"
     "InstallPath, ProductName and the PathListVariable,\n"
     "or leave it empty.\n"},
    {"a name list named as the winner's variable",
     {std::nullopt, std::nullopt, std::nullopt, "InstallPATH"},
     nullptr},
    {"a name list named as the path list",
     {std::nullopt, std::nullopt, "Lists", "lists"},
     nullptr},
};

// One box naming the parameter, the value and what it takes; nothing is
// read from the registry and nothing is set.
TEST_F(EditorOptions, AValueNotAcceptedEndsTheRunInOneBox) {
  for (const FaultyCase& c : kFaultyCases) {
    SCOPED_TRACE(c.label);
    ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                            kDefaultPath);
    Options options = c.options;
    // Gives each case a path list variable, so the check at the end that it stayed unset has a
    // name to ask for. A case with its own pathList keeps it, as that may be the faulty value
    // itself.
    if (!options.pathList) options.pathList = "EditorFolders";
    run(session, options);
    // Stops the test here if there is no box, because the next line indexes the first one.
    ASSERT_EQ(session.plugin.boxes().size(), 1u);
    const pxhost::CapturedBox& box = session.plugin.boxes()[0];
    EXPECT_EQ(box.caption, "pxPSPlugin");
    if (c.text) {
      pxtest::expectOneBox(session.plugin.boxes(), "pxPSPlugin", c.text);
    } else {
      // Takes the last parameter the case sets, since in the rows without a text that is the
      // faulty one: "Photoshop" with "1" gives VerifyInstalled, "Lists" with "lists" gives
      // NameListVariable. It must look at c.options, because the copy has a pathList by now and
      // "x32" would be put down to PathListVariable. The strings stop where the message may break
      // its line, so only the Editors one includes "parameter".
      const char* parameter = c.options.verifyInstalled ? "the VerifyInstalled"
                              : c.options.nameList      ? "the NameListVariable"
                              : c.options.pathList      ? "the PathListVariable"
                              : c.options.architecture
                                  ? "the PluginArchitecture"
                                  : "the Editors parameter";
      EXPECT_NE(box.text.find(parameter), std::string::npos) << box.text;
    }
    // No registry call of any kind means that the values are checked before the search begins.
    EXPECT_EQ(pxtest::registryCallCount(session.registry), 0u);
    EXPECT_FALSE(session.installPath());
    EXPECT_FALSE(session.host.variable(*options.pathList));
    // rfind with position 0 matches only at the start of the line, so npos says that the last call
    // to the host was not one that sets a variable.
    EXPECT_EQ(pxtest::callLines(session.host).back().rfind("CM_SETVARIABLE", 0),
              std::string::npos);
  }
}

// Best first, each path once whatever its letter case, the default last
// unless it came earlier; the name itself is expanded like every parameter.
TEST(PathListVariable, ReceivesEveryCandidateBestFirst) {
  // Two folders are each registered twice in different letter case. Paint Shop Pro's "C:\shared"
  // ranks above Photoshop 7.0's "C:\Shared", and 8.0's "C:\PS 8" is kept over Elements' "c:\ps 8",
  // so the expected lists show that the first spelling met is the one that stays.
  RegistryTree registry;
  registry.addPhotoshop("7.0", "C:\\Shared");
  registry.addPhotoshop("8.0", "C:\\PS 8");
  registry.setString(HKEY_LOCAL_MACHINE, kElements + "8.0\\PluginPath", "",
                     "c:\\ps 8");
  registry.addPaintShopPro("Paint Shop Pro 9", "C:\\shared");
  registry.setString(HKEY_CURRENT_USER, "Software\\PxTest", "InstallDir",
                     "D:\\Earlier");
  const struct {
    const char* label;
    // "d:\earlier" in the second case equals the earlier installation's "D:\Earlier" but for case,
    // so the list ends with the Photoshop folder.
    std::string defaultPath;
    bool previousInstall;
    // Paths are separated by CR LF, with none after the last.
    std::string list;
  } cases[] = {
      {"an earlier installation first, the default last", kDefaultPath, true,
       "D:\\Earlier\r\nC:\\shared" + kProductSuffix + "\r\nC:\\PS 8" +
           kProductSuffix + "\r\nC:\\Default"},
      {"a default met earlier is not repeated", "d:\\earlier", true,
       "D:\\Earlier\r\nC:\\shared" + kProductSuffix + "\r\nC:\\PS 8" +
           kProductSuffix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ObservedSession session(
        c.previousInstall ? "HKCU\\Software\\PxTest" : "HKCU\\Software\\None",
        "InstallDir", c.defaultPath);
    session.host.setParameter("Config", "Editors",
                              "Photoshop, Photoshop Elements, Paint Shop Pro");
    // The parameter holds a reference, not a name: it expands to "EditorFolders", and the list is
    // looked up under that name below.
    session.host.setParameter("Config", "PathListVariable", "%ListName%");
    session.host.setVariable("ListName", "EditorFolders");
    session.startRunEnd();
    EXPECT_TRUE(session.plugin.boxes().empty());
    EXPECT_EQ(session.host.variable("EditorFolders"), c.list);
    // Its first line is InstallPath, written first.
    EXPECT_EQ(session.installPath(), c.list.substr(0, c.list.find('\r')));
    const std::vector<std::string> lines = pxtest::callLines(session.host);
    // Guards the index size() - 2 in the next check, which would wrap round with fewer than two
    // calls.
    ASSERT_GE(lines.size(), 2u);
    // InstallPath is set by the last call but one, which leaves the last for the list variable.
    EXPECT_EQ(lines[lines.size() - 2].rfind("CM_SETVARIABLE InstallPath", 0),
              0u);
  }
}

// For a 64-bit plug-in, with or without an editor list: the 64-bit view of
// the machine's keys, and no Paint Shop Pro older than X6; on a 32-bit
// Windows no editor at all.
TEST(PluginArchitecture, ASixtyFourBitPluginFindsSixtyFourBitEditors) {
  // The outcome depends on the Windows the test runs on, so this is asked at run time and both
  // outcomes are covered.
  const bool windows64 = pxhost::runsOn64BitWindows();
  RegistryTree registry;
  // Lies in the 32-bit view, so an x64 plug-in must not find it.
  registry.addPhotoshop("60.0", "C:\\CS6");
  registry.addPhotoshop("120.0", "C:\\CC 2018", RegistryView::k64Bit);
  // This folder is the default value of a PluginPath key, which the classic search passes over. So
  // 120.0 wins without an editor list and 190.0 with one.
  registry.setString(HKEY_LOCAL_MACHINE, kPhotoshop + "190.0\\PluginPath", "",
                     "C:\\PS 2025", RegistryView::k64Bit);
  // Paint Shop Pro would outrank Photoshop if it were admitted, so "C:\PS 2025" as the winner
  // proves that this version was left out.
  registry.addPaintShopPro("Paint Shop Pro 9", "C:\\PSP 9");
  const struct {
    const char* label;
    const char* editors;
    std::string installPath;
  } cases[] = {
      // The classic search reads the PluginPath value only.
      {"no editor list", nullptr, "C:\\CC 2018" + kProductSuffix},
      {"every family", "Photoshop,Photoshop Elements,Paint Shop Pro",
       "C:\\PS 2025" + kProductSuffix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                            kDefaultPath);
    // A null editors leaves the parameter unset, which is what selects the classic search.
    if (c.editors) session.host.setParameter("Config", "Editors", c.editors);
    session.host.setParameter("Config", "PluginArchitecture", "x64");
    session.startRunEnd();
    EXPECT_TRUE(session.plugin.boxes().empty());
    EXPECT_EQ(session.registry.openKeys(), 0u);
    if (!windows64) {
      // With no editor to find and no InstallDir under the PxTest key, the default is all that
      // remains.
      EXPECT_EQ(session.installPath(), kDefaultPath);
      // Only the earlier installation's key is looked at.
      EXPECT_EQ(pxtest::openedKeyPaths(session.registry),
                std::vector<std::string>{"HKCU\\Software\\PxTest"});
      continue;
    }
    EXPECT_EQ(session.installPath(), c.installPath);
    for (const pxhost::RegistryCall& call : session.registry.calls()) {
      if (call.function != pxhost::RegistryFunction::kOpenKey) continue;
      const bool machine = call.keyPath.rfind("HKLM", 0) == 0;
      // The access must match exactly: machine keys need the 64-bit flag, and a key under HKCU
      // fails if it carries that flag.
      EXPECT_EQ(call.access,
                static_cast<REGSAM>(KEY_READ | (machine ? KEY_WOW64_64KEY : 0)))
          << call.keyPath << " " << call.argument;
    }
  }
}

}  // namespace
