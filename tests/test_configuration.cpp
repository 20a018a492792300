#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/registry_tree.h"
#include "tests/support/expect_box.h"

namespace {

using pxtest::ObservedSession;
using pxtest::RegistryTree;

constexpr char kConfigurationText[] =
    "There appears to be an error in the Pelorin configuration\n"
    "file used to create this installer.  Please ensure that you\n"
    "have added the InstallPathKey, InstallPathLabel and\n"
    "DefaultPath to the \"Config\" ParamGroup of pxPSPlugin,\n"
    "and that you have given each of the variables values.\n";

constexpr char kPreviousKey[] = "Software\\PxTest";

// The three "Config" parameters as the installer author wrote them; a
// missing one is not supplied by the host at all.
struct Parameters {
  std::optional<std::string> installPathKey;
  std::optional<std::string> installPathLabel;
  std::optional<std::string> defaultPath;
};

// A machine where every lookup would find something, so that any step of
// the run past the configuration would show in the registry log.
class Configuration : public ::testing::Test {
 protected:
  Configuration() {
    registry_.addPhotoshop("8.0", "C:\\PS8\\Plug-Ins");
    registry_.addPaintShopPro("Paint Shop Pro 9", "C:\\PSP9\\Filters");
    registry_.setString(HKEY_CURRENT_USER, kPreviousKey, "InstallDir",
                        "D:\\Earlier");
    registry_.setString(HKEY_CURRENT_USER, kPreviousKey, " ", "D:\\Blank");
  }

  // Start, run (answered 0), end, with only the parameters given supplied.
  static void run(ObservedSession& session, const Parameters& parameters) {
    const auto set = [&](const char* name,
                         const std::optional<std::string>& value) {
      if (value) session.host.setParameter("Config", name, *value);
    };
    set("InstallPathKey", parameters.installPathKey);
    set("InstallPathLabel", parameters.installPathLabel);
    set("DefaultPath", parameters.defaultPath);
    session.host.setVariable("Empty", "");
    session.plugin.start(session.host);
    EXPECT_EQ(session.plugin.run(), 0u);
    session.plugin.end();
  }

  RegistryTree registry_;
};

struct FaultyCase {
  const char* name;
  Parameters parameters;
};

const FaultyCase kFaultyCases[] = {
    {"KeyMissing", {std::nullopt, "InstallDir", "C:\\Default"}},
    {"LabelMissing", {"HKCU\\Software\\PxTest", std::nullopt, "C:\\Default"}},
    {"DefaultMissing", {"HKCU\\Software\\PxTest", "InstallDir", std::nullopt}},
    {"KeyExpandsToNothing", {"%Empty%", "InstallDir", "C:\\Default"}},
    {"LabelExpandsToNothing",
     {"HKCU\\Software\\PxTest", "%Empty%", "C:\\Default"}},
    {"DefaultExpandsToNothing",
     {"HKCU\\Software\\PxTest", "InstallDir", "%Empty%%Empty%"}},
    {"AllMissing", {std::nullopt, std::nullopt, std::nullopt}},
    {"AllExpandToNothing", {"%Empty%", "%Empty%", "%Empty%"}},
};

TEST_F(Configuration, AnEmptyParameterEndsTheRunInOneBoxBeforeAnyLookup) {
  for (const FaultyCase& faulty : kFaultyCases) {
    SCOPED_TRACE(faulty.name);
    ObservedSession session;
    run(session, faulty.parameters);

    pxtest::expectOneBox(session.plugin.boxes(), "pxPSPlugin",
                         kConfigurationText);
    EXPECT_EQ(pxtest::registryCallCount(session.registry), 0u);
    EXPECT_FALSE(session.installPath());
    // All three are read and expanded, in order, before any is tested; and
    // nothing else is asked for or written.
    std::vector<std::string> expected;
    const std::pair<const char*, const std::optional<std::string>&> reads[] = {
        {"InstallPathKey", faulty.parameters.installPathKey},
        {"InstallPathLabel", faulty.parameters.installPathLabel},
        {"DefaultPath", faulty.parameters.defaultPath}};
    for (const auto& [name, raw] : reads) {
      for (auto& line : pxtest::expectedReadLines(
               name, raw.value_or(""), session.host.expand(raw.value_or("")))) {
        expected.push_back(line);
      }
    }
    EXPECT_EQ(pxtest::callLines(session.host), expected);
  }
}

struct BlankCase {
  const char* name;
  Parameters parameters;
  const char* installPath;
};

// One blank is not empty: each such run goes on to the end. A blank key has
// no root prefix (no lookup), a blank label names the value " ", a blank
// default is the directory " " (below).
const BlankCase kBlankCases[] = {
    {"BlankKey",
     {" ", "InstallDir", "C:\\Default"},
     "C:\\PSP9\\Filters\\%ProductName%"},
    {"BlankLabel", {"HKCU\\Software\\PxTest", " ", "C:\\Default"}, "D:\\Blank"},
};

TEST_F(Configuration, ABlankParameterPasses) {
  for (const BlankCase& blank : kBlankCases) {
    SCOPED_TRACE(blank.name);
    ObservedSession session;
    run(session, blank.parameters);
    EXPECT_TRUE(session.plugin.boxes().empty());
    EXPECT_EQ(pxtest::installPathWrites(session.host),
              std::vector<std::string>{blank.installPath});
    EXPECT_EQ(session.registry.openKeys(), 0u);
  }
}

TEST(BlankConfiguration, ABlankDefaultWinsWhenNothingElseIsFound) {
  RegistryTree registry;
  ObservedSession session(" ", " ", " ");
  session.startRunEnd();
  EXPECT_TRUE(session.plugin.boxes().empty());
  EXPECT_EQ(session.installPath(), " ");
}

}  // namespace
