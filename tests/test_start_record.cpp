// A start record whose message function is null cannot connect anything:
// it makes no proxy, as a start without a record does, and a connection
// already current stays so.

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/plugin_session.h"

namespace {

TEST(StartRecord, WithoutAMessageFunctionMakesNoProxy) {
  pxtest::PluginSession session("HKCU\\Software\\PxTest\\No Such Product",
                                "InstallDir", "C:\\Plug-ins by default");
  pxps::HostRecord unconnected = session.host.record();
  unconnected.hostCallback = nullptr;

  // Alone, it leaves the run as unstarted as a missing record does.
  session.plugin.sendEvent(pxps::kStartEvent, nullptr);
  session.plugin.run();
  const auto boxesWithoutRecord = session.plugin.boxes();
  ASSERT_EQ(boxesWithoutRecord.size(), 1u);
  session.plugin.clearBoxes();
  EXPECT_EQ(session.plugin.sendEvent(pxps::kStartEvent, &unconnected), 0u);
  EXPECT_EQ(session.plugin.run(), 0u);
  ASSERT_EQ(session.plugin.boxes().size(), 1u);
  EXPECT_EQ(session.plugin.boxes()[0].caption, boxesWithoutRecord[0].caption);
  EXPECT_EQ(session.plugin.boxes()[0].text, boxesWithoutRecord[0].text);
  session.plugin.end();
  session.plugin.clearBoxes();

  // After a start that connected, the connection stays current.
  session.plugin.start(session.host);
  session.plugin.sendEvent(pxps::kStartEvent, &unconnected);
  session.plugin.run();
  session.plugin.end();
  EXPECT_TRUE(session.plugin.boxes().empty());
  EXPECT_EQ(session.installPath(), "C:\\Plug-ins by default");
}

}  // namespace
