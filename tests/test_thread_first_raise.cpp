// The runtime makes a thread's exception state on the thread's first raise,
// and ends the process if memory has run out by then. The host may deliver
// events on any thread; the first raise on one must still be reported.

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "tests/support/plugin_session.h"
#include "tests/support/watched_plugin.h"

namespace {

class FirstRaiseOnAThread : public ::testing::Test {
 protected:
  void configure(pxhost::ReferenceHost& host) {
    pxtest::configure(host, "HKCU\\Software\\PxTest", "InstallDir",
                      "C:\\Default");
  }
  void runWithEveryAllocationFailing(pxtest::WatchedPlugin& watched) {
    watched.heap.failFrom(1);
    watched.plugin.run();
    watched.heap.failNone();
  }
  void expectOneOutOfMemoryBox(const pxtest::WatchedPlugin& watched) {
    ASSERT_EQ(watched.plugin.boxes().size(), 1u);
    EXPECT_EQ(watched.plugin.boxes()[0].caption,
              "C++ Exception: DetectInstallDir");
    EXPECT_EQ(watched.plugin.boxes()[0].text, "std::bad_alloc");
  }
};

TEST_F(FirstRaiseOnAThread, OnAThreadStartedAfterLoading) {
  pxtest::WatchedPlugin watched;
  pxhost::ReferenceHost host;
  configure(host);
  watched.plugin.start(host);
  std::thread([&] { runWithEveryAllocationFailing(watched); }).join();
  watched.plugin.end();
  expectOneOutOfMemoryBox(watched);
  EXPECT_FALSE(host.variable("InstallPath"));
}

// A thread that was there before the module came is not announced to it:
// its first event, delivered while memory is still there, prepares it.
TEST_F(FirstRaiseOnAThread, OnAThreadStartedBeforeLoading) {
  std::promise<void> running;
  std::promise<pxtest::WatchedPlugin*> loaded;
  std::thread hostThread([&, plugin = loaded.get_future()]() mutable {
    running.set_value();
    pxtest::WatchedPlugin& watched = *plugin.get();
    pxhost::ReferenceHost reference;
    configure(reference);
    watched.plugin.start(reference);
    runWithEveryAllocationFailing(watched);
    watched.plugin.end();
    EXPECT_FALSE(reference.variable("InstallPath"));
  });
  // Only a thread that already runs misses the module's announcement.
  running.get_future().wait();
  std::optional<pxtest::WatchedPlugin> watched;
  watched.emplace();
  loaded.set_value(&*watched);
  hostThread.join();
  expectOneOutOfMemoryBox(*watched);
}

}  // namespace
