#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_box.h"

namespace {

using pxtest::ObservedSession;
using pxtest::RegistryTree;

using Installs = std::vector<std::pair<std::string, std::string>>;

struct OutcomeCase {
  const char* name;
  Installs photoshop;     // version key, PluginPath
  Installs paintShopPro;  // version key, Directory1
  std::optional<std::string> previousInstall;
  std::string installPath;
};

const OutcomeCase kOutcomes[] = {
    {"NothingFoundDefaultExpanded",
     {},
     {},
     std::nullopt,
     "C:\\Program Files\\Pelorin"},
    {"PhotoshopOnly",
     {{"7.0", "C:\\PS7\\Plug-Ins"}},
     {},
     std::nullopt,
     "C:\\PS7\\Plug-Ins\\%ProductName%"},
    {"PaintShopProOnly",
     {},
     {{"Paint Shop Pro 8", "C:\\PSP8\\Filters"}},
     std::nullopt,
     "C:\\PSP8\\Filters\\%ProductName%"},
    {"HigherPaintShopProVersion",
     {{"7.0", "C:\\PS7\\Plug-Ins"}, {"8.0", "C:\\PS8\\Plug-Ins"}},
     {{"Paint Shop Pro 9", "C:\\PSP9\\Filters"}},
     std::nullopt,
     "C:\\PSP9\\Filters\\%ProductName%"},
    // As numbers, not as texts: "10.0" sorts before "9" in the registry.
    {"HigherPhotoshopVersion",
     {{"10.0", "C:\\PS10\\Plug-Ins"}},
     {{"Paint Shop Pro 9", "C:\\PSP9\\Filters"}},
     std::nullopt,
     "C:\\PS10\\Plug-Ins\\%ProductName%"},
    {"EqualVersionsPhotoshopWins",
     {{"9.0", "C:\\PS9\\Plug-Ins"}},
     {{"Paint Shop Pro 9", "C:\\PSP9\\Filters"}},
     std::nullopt,
     "C:\\PS9\\Plug-Ins\\%ProductName%"},
    {"EqualVersionsAmongOthersPhotoshopWins",
     {{"10", "C:\\PS10\\Plug-Ins"}, {"8.0", "C:\\PS8\\Plug-Ins"}},
     {{"Paint Shop Pro 10.0", "C:\\PSP10\\Filters"},
      {"Paint Shop Pro 9", "C:\\PSP9\\Filters"}},
     std::nullopt,
     "C:\\PS10\\Plug-Ins\\%ProductName%"},
    // "9" is enumerated before "9.0": the later of two equals wins.
    {"SamePhotoshopVersionTwiceLaterWins",
     {{"9", "C:\\PS9a\\Plug-Ins"}, {"9.0", "C:\\PS9b\\Plug-Ins"}},
     {},
     std::nullopt,
     "C:\\PS9b\\Plug-Ins\\%ProductName%"},
    {"PreviousInstallBeatsEverything",
     {{"20.0", "C:\\PS20\\Plug-Ins"}},
     {{"Paint Shop Pro 30", "C:\\PSP30\\Filters"}},
     "D:\\Earlier",
     "D:\\Earlier"},
    // No folder can be the empty text: as if no earlier installation.
    {"EmptyPreviousInstallIsNone",
     {{"8.0", "C:\\PS8\\Plug-Ins"}},
     {{"Paint Shop Pro 9", "C:\\PSP9\\Filters"}},
     "",
     "C:\\PSP9\\Filters\\%ProductName%"},
};

TEST(Detection, TheWinnerIsWrittenOnceExactlyAsHeld) {
  for (const OutcomeCase& c : kOutcomes) {
    SCOPED_TRACE(c.name);
    RegistryTree registry;
    for (const auto& [version, path] : c.photoshop) {
      registry.addPhotoshop(version, path);
    }
    for (const auto& [key, directory] : c.paintShopPro) {
      registry.addPaintShopPro(key, directory);
    }
    if (c.previousInstall) {
      registry.setString(HKEY_CURRENT_USER, "Software\\PxTest", "InstallDir",
                         *c.previousInstall);
    }
    ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                            "%ProgramFiles%\\Pelorin");
    session.host.setVariable("ProgramFiles", "C:\\Program Files");
    session.host.setVariable("ProductName", "Widget");
    session.startRunEnd();

    EXPECT_EQ(pxtest::installPathWrites(session.host),
              std::vector<std::string>{c.installPath});
    EXPECT_EQ(pxtest::callLines(session.host).back(),
              "CM_SETVARIABLE InstallPath = " + c.installPath);
    EXPECT_TRUE(session.plugin.boxes().empty());
    EXPECT_EQ(session.registry.openKeys(), 0u);
  }
}

// Past the sixteen candidates that a plain sort orders by insertion alone,
// equals still keep their order: the last one the registry returned wins.
TEST(Detection, AmongManyEqualVersionsTheLastReturnedWins) {
  RegistryTree registry;
  std::string version = "9.";
  for (int i = 0; i < 24; ++i) {
    version += '0';  // "9.0", "9.00", ...: all read as 9
    registry.addPhotoshop(version, "C:\\PS9-" + std::to_string(i));
  }
  registry.addPaintShopPro("Paint Shop Pro 9", "C:\\PSP9\\Filters");
  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                          "C:\\Default");
  session.startRunEnd();

  std::string lastReturned;
  for (const pxhost::RegistryCall& call : session.registry.calls()) {
    if (call.function == pxhost::RegistryFunction::kEnumKey &&
        call.keyPath == "HKLM\\Software\\Adobe\\Photoshop" &&
        call.result == ERROR_SUCCESS) {
      lastReturned = call.data;
    }
  }
  const std::size_t index = lastReturned.size() - 3;  // "9.0" is 0
  EXPECT_EQ(session.installPath(),
            "C:\\PS9-" + std::to_string(index) + "\\%ProductName%");
  EXPECT_TRUE(session.plugin.boxes().empty());
}

// A failure raised inside the run ends it in one box of its own; a run that
// fails before its end writes nothing.
TEST(Detection, AFailedRunIsReportedAndWritesNothing) {
  RegistryTree registry;
  registry.addPhotoshop("8.0", "C:\\PS8\\Plug-Ins");
  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                          "C:\\Default");
  // No buffer of this size can be had for the default's expansion.
  session.host.setOverride([](const char* message, void* data,
                              void* extra) -> std::optional<std::uint32_t> {
    if (std::string(message) == "CM_PARSETEXT" && !extra &&
        std::string(static_cast<const char*>(data)) == "C:\\Default") {
      return 0x7FFFFFF0u;
    }
    return std::nullopt;
  });
  session.startRunEnd();

  pxtest::expectOneBox(session.plugin.boxes(),
                       "C++ Exception: DetectInstallDir", "std::bad_alloc");
  EXPECT_FALSE(session.installPath());
  EXPECT_EQ(pxtest::registryCallCount(session.registry), 0u);
}

// Two Photoshop versions, no Paint Shop Pro, no earlier installation.
TEST(Detection, ATypicalRun) {
  RegistryTree registry;
  registry.addPhotoshop("7.0", "C:\\PS7\\Plug-Ins");
  registry.addPhotoshop("8.0", "C:\\PS8\\Plug-Ins");
  ObservedSession session("HKLM\\Software\\PxTest", "InstallDir",
                          "%ProgramFiles%\\Pelorin");
  session.host.setVariable("ProgramFiles", "C:\\Program Files");
  session.host.setVariable("ProductName", "Widget");

  ASSERT_EQ(session.plugin.start(session.host), 0u);
  EXPECT_EQ(session.plugin.run(), 0u);

  const std::vector<std::string> expected = {
      "CM_GETPCPARAM Config.InstallPathKey: size 21",
      "CM_GETPCPARAM Config.InstallPathKey: fill",
      "CM_PARSETEXT HKLM\\Software\\PxTest: size 21",
      "CM_PARSETEXT HKLM\\Software\\PxTest: fill",
      "CM_GETPCPARAM Config.InstallPathLabel: size 11",
      "CM_GETPCPARAM Config.InstallPathLabel: fill",
      "CM_PARSETEXT InstallDir: size 11",
      "CM_PARSETEXT InstallDir: fill",
      "CM_GETPCPARAM Config.DefaultPath: size 23",
      "CM_GETPCPARAM Config.DefaultPath: fill",
      "CM_PARSETEXT %ProgramFiles%\\Pelorin: size 25",
      "CM_PARSETEXT %ProgramFiles%\\Pelorin: fill",
      // The optional parameters, not supplied: a size query each.
      "CM_GETPCPARAM Config.Editors: size 0",
      "CM_GETPCPARAM Config.PluginArchitecture: size 0",
      "CM_GETPCPARAM Config.PathListVariable: size 0",
      "CM_GETPCPARAM Config.NameListVariable: size 0",
      "CM_SETVARIABLE InstallPath = C:\\PS8\\Plug-Ins\\%ProductName%",
  };
  EXPECT_EQ(pxtest::callLines(session.host), expected);
  EXPECT_EQ(session.installPath(), "C:\\PS8\\Plug-Ins\\%ProductName%");
  EXPECT_TRUE(session.plugin.boxes().empty());

  // Discovery first, then the earlier installation's key, which is absent
  // and so is neither read nor reported.
  const std::vector<std::string> opened = {
      "HKLM\\Software\\Adobe\\Photoshop",
      "HKLM\\Software\\Adobe\\Photoshop\\7.0",
      "HKLM\\Software\\Adobe\\Photoshop\\8.0",
      "HKCU\\Software\\JASC",
      "HKLM\\Software\\PxTest",
  };
  EXPECT_EQ(pxtest::openedKeyPaths(session.registry), opened);
  const pxhost::RegistryCall& last = session.registry.calls().back();
  EXPECT_EQ(last.function, pxhost::RegistryFunction::kOpenKey);
  EXPECT_NE(last.result, ERROR_SUCCESS);
  EXPECT_EQ(session.registry.openKeys(), 0u);
  EXPECT_EQ(session.plugin.end(), 0u);
}

}  // namespace
