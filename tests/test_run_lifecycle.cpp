#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/observed_session.h"
#include "tests/fixtures/registry_tree.h"

namespace {

using pxtest::ObservedSession;
using pxtest::RegistryTree;

constexpr char kRunCaption[] = "C++ Exception: DetectInstallDir";

// Each run event repeats the whole detection: the parameters and the
// registry are read afresh and InstallPath is written again.
TEST(RunLifecycle, EveryRunInOneStartReadsAfreshAndWrites) {
  RegistryTree registry;
  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir", "C:\\First");
  session.plugin.start(session.host);
  EXPECT_EQ(session.plugin.run(), 0u);
  session.host.setParameter("Config", "DefaultPath", "C:\\Second");
  EXPECT_EQ(session.plugin.run(), 0u);
  registry.addPhotoshop("8.0", "C:\\PS8\\Plug-Ins");
  EXPECT_EQ(session.plugin.run(), 0u);
  registry.setString(HKEY_CURRENT_USER, "Software\\PxTest", "InstallDir",
                     "D:\\Earlier");
  EXPECT_EQ(session.plugin.run(), 0u);
  session.plugin.end();

  const std::vector<std::string> writes = {"C:\\First", "C:\\Second",
                                           "C:\\PS8\\Plug-Ins\\%ProductName%",
                                           "D:\\Earlier"};
  EXPECT_EQ(pxtest::installPathWrites(session.host), writes);
  EXPECT_TRUE(session.plugin.boxes().empty());
  EXPECT_EQ(session.registry.openKeys(), 0u);
}

// A run with no start event in force has no host to read from or write to:
// it is reported, never taken for a run that found nothing.
TEST(RunLifecycle, ARunWithoutAStartIsReportedAndTouchesNothing) {
  RegistryTree registry;
  registry.addPhotoshop("8.0", "C:\\PS8\\Plug-Ins");
  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                          "C:\\Default");
  const auto expectNotStartedBox = [&session] {
    const auto& boxes = session.plugin.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kRunCaption);
    EXPECT_NE(boxes[0].text.find("not started"), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].type, 0u);
  };

  EXPECT_EQ(session.plugin.run(), 0u);
  expectNotStartedBox();
  EXPECT_TRUE(session.host.calls().empty());
  EXPECT_EQ(pxtest::registryCallCount(session.registry), 0u);

  // Nothing was left broken: a started run works, and once ended the
  // module is back to having no host.
  session.plugin.clearBoxes();
  session.startRunEnd();
  EXPECT_TRUE(session.plugin.boxes().empty());
  session.host.clearCalls();
  session.registry.resetCounts();
  EXPECT_EQ(session.plugin.run(), 0u);
  expectNotStartedBox();
  EXPECT_TRUE(session.host.calls().empty());
  EXPECT_EQ(pxtest::registryCallCount(session.registry), 0u);
  EXPECT_EQ(session.installPath(), "C:\\PS8\\Plug-Ins\\%ProductName%");
}

// After an end, a new start brings a new host: the next run reads from and
// writes to that one only.
TEST(RunLifecycle, StartRunEndStartRunServesEachHostInTurn) {
  RegistryTree registry;
  ObservedSession session("HKCU\\Software\\PxTest", "InstallDir",
                          "C:\\FirstHost");
  pxhost::ReferenceHost second;
  second.setParameter("Config", "InstallPathKey", "HKCU\\Software\\PxTest");
  second.setParameter("Config", "InstallPathLabel", "InstallDir");
  second.setParameter("Config", "DefaultPath", "C:\\SecondHost");

  session.startRunEnd();
  const std::size_t firstHostCalls = session.host.calls().size();
  session.plugin.start(second);
  EXPECT_EQ(session.plugin.run(), 0u);
  session.plugin.end();

  EXPECT_EQ(session.host.calls().size(), firstHostCalls);
  EXPECT_EQ(pxtest::installPathWrites(session.host),
            std::vector<std::string>{"C:\\FirstHost"});
  EXPECT_EQ(pxtest::installPathWrites(second),
            std::vector<std::string>{"C:\\SecondHost"});
  EXPECT_TRUE(session.plugin.boxes().empty());
  EXPECT_EQ(session.registry.openKeys(), 0u);
}

}  // namespace
