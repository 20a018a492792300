// The runtime makes a thread's exception state on the thread's first raise,
// and ends the process if memory has run out by then. The host may deliver
// events on any thread; a failure on one that has met the module before
// must still be reported.

#include <gtest/gtest.h>

#include <thread>

#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/watched_plugin.h"

namespace {

TEST(FirstRaiseOnAThread, IsReportedWhenEveryAllocationFails) {
  pxtest::WatchedPlugin watched;
  pxhost::ReferenceHost host;
  pxtest::configure(host, "HKCU\\Software\\PxTest", "InstallDir",
                    "C:\\Default");
  std::thread([&] {
    watched.plugin.start(host);
    watched.heap.failFrom(1);
    watched.plugin.run();
    watched.heap.failNone();
    watched.plugin.end();
  }).join();

  ASSERT_EQ(watched.plugin.boxes().size(), 1u);
  EXPECT_EQ(watched.plugin.boxes()[0].caption,
            "C++ Exception: DetectInstallDir");
  EXPECT_EQ(watched.plugin.boxes()[0].text, "std::bad_alloc");
  EXPECT_FALSE(host.variable("InstallPath"));
}

}  // namespace
