// The host may call the module on any thread. A thread's first entry makes
// the thread's part of the runtime's state, the exception state among it;
// until that is made nothing can be raised on the thread. A failure on a
// thread that has met the module before must still be reported, and memory
// that runs out at a thread's first entry is reported like any other
// failure of that entry, never by ending the process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <thread>

#include "host/proc_address.h"
#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/watched_plugin.h"
#include "tests/support/param_name.h"

namespace {

using pxhost::ReferenceHost;
using pxtest::WatchedPlugin;

TEST(FirstRaiseOnAThread, IsReportedWhenEveryAllocationFails) {
  WatchedPlugin watched;
  ReferenceHost host;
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

// GetPluginInfo needs no memory: on a fresh thread whose every allocation
// fails, it fills the record as on any other, with no box.
TEST(PluginInfoOnAThread, IsFilledWhenEveryAllocationFails) {
  WatchedPlugin watched;
  pxps::PluginInfo record{};
  record.hostVersion = pxhost::kHostVersion;
  watched.heap.resetCounters();
  watched.heap.failFrom(1);
  std::thread([&] {
    pxhost::procAddress<pxps::GetPluginInfoFunction>(watched.plugin.module(),
                                                     "GetPluginInfo")(&record);
  }).join();
  watched.heap.failNone();

  EXPECT_GE(watched.heap.failures(), 1u) << "the thread's state was made";
  EXPECT_TRUE(watched.plugin.boxes().empty());
  const pxps::PluginInfo& filled = watched.plugin.info();
  EXPECT_EQ(std::memcmp(&record, &filled, sizeof record), 0);
  EXPECT_EQ(record.eventsHandler, filled.eventsHandler);
}

// What an entry on a fresh thread works with: the plug-in, its host, and
// the record GetPluginInfo fills, as the host would pass it on that thread.
struct Scene {
  WatchedPlugin& watched;
  ReferenceHost& host;
  pxps::PluginInfo record;
};

// One entry routine called on a thread that has never met the module, after
// the main thread has set the scene, and what the entry had done.
struct FirstEntry {
  const char* name;
  const char* caption;  // of the entry's own boxes
  bool startFirst;      // a proxy made on the main thread beforehand
  void (*enter)(Scene&);
  // Whether the entry did its work (false: it did nothing at all), asked on
  // the main thread.
  bool (*didItsWork)(Scene&);
};

void PrintTo(const FirstEntry& entry, std::ostream* out) { *out << entry.name; }

constexpr char kEventsCaption[] = "C++ Exception: EventsHandler";

// Whether a run on the main thread finds a proxy: it then calls the host.
bool aRunReachesTheHost(Scene& scene) {
  const std::size_t callsBefore = scene.host.calls().size();
  scene.watched.plugin.run();
  return scene.host.calls().size() > callsBefore;
}

const FirstEntry kFirstEntries[] = {
    {"start event", kEventsCaption, false,
     [](Scene& scene) { scene.watched.plugin.start(scene.host); },
     aRunReachesTheHost},
    {"run event", kEventsCaption, true,
     [](Scene& scene) { scene.watched.plugin.run(); },
     [](Scene& scene) { return !scene.host.calls().empty(); }},
    {"end event", kEventsCaption, true,
     [](Scene& scene) { scene.watched.plugin.end(); },
     [](Scene& scene) { return !aRunReachesTheHost(scene); }},
};

class FirstEntryOnAThread : public ::testing::TestWithParam<FirstEntry> {
 protected:
  struct Outcome {
    std::uint64_t attempts = 0;
    std::uint64_t failures = 0;
    std::vector<pxhost::CapturedBox> boxes;  // of the entry alone
    bool didItsWork = false;
    std::size_t blocksLeft = 0;  // once the thread and the proxy are gone
  };

  // The entry on a fresh thread, with the heap failing as `failing` says.
  Outcome enterOnANewThread(
      const std::function<void(pxhost::AllocationHooks&)>& failing) {
    const FirstEntry& entry = GetParam();
    ReferenceHost host;
    pxtest::configure(host, "HKCU\\Software\\PxTest", "InstallDir",
                      "C:\\Default");
    Scene scene{watched_, host, {}};
    scene.record.hostVersion = pxhost::kHostVersion;
    const std::size_t blocksBefore = watched_.heap.liveBlocks();
    if (entry.startFirst) watched_.plugin.start(host);
    host.clearCalls();
    watched_.plugin.clearBoxes();
    watched_.heap.resetCounters();
    failing(watched_.heap);
    std::thread([&] { entry.enter(scene); }).join();
    watched_.heap.failNone();
    Outcome outcome;
    outcome.attempts = watched_.heap.attempts();
    outcome.failures = watched_.heap.failures();
    outcome.boxes = watched_.plugin.boxes();
    outcome.didItsWork = entry.didItsWork(scene);
    watched_.plugin.end();
    watched_.plugin.clearBoxes();
    outcome.blocksLeft = watched_.heap.liveBlocks() - blocksBefore;
    return outcome;
  }

  WatchedPlugin watched_;
};

TEST_P(FirstEntryOnAThread,
       EveryAllocationFailedAloneAndFromThereOnIsReported) {
  const Outcome clean = enterOnANewThread([](pxhost::AllocationHooks&) {});
  ASSERT_GT(clean.attempts, 0u) << "the thread made no state";
  ASSERT_TRUE(clean.boxes.empty());
  ASSERT_TRUE(clean.didItsWork);
  ASSERT_EQ(clean.blocksLeft, 0u);

  std::printf("first entry on a thread, %s: K = %llu\n", GetParam().name,
              static_cast<unsigned long long>(clean.attempts));
  for (const bool single : {true, false}) {
    for (std::uint64_t n = 1; n <= clean.attempts && !HasFailure(); ++n) {
      SCOPED_TRACE((single ? "allocation " : "allocations from ") +
                   std::to_string(n) + " of " + std::to_string(clean.attempts) +
                   " failing");
      const Outcome failed =
          enterOnANewThread([single, n](pxhost::AllocationHooks& heap) {
            single ? heap.failOnly(n) : heap.failFrom(n);
          });
      EXPECT_GE(failed.failures, 1u);
      EXPECT_EQ(failed.blocksLeft, 0u);
      EXPECT_EQ(watched_.heap.guardViolations(), 0u);
      for (const pxhost::CapturedBox& box : failed.boxes) {
        EXPECT_EQ(box.text, "std::bad_alloc") << box.caption;
        EXPECT_EQ(box.caption.rfind("C++ Exception: ", 0), 0u) << box.caption;
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
      }
      // The first allocation is the thread's state: without it the entry
      // says so in its own box and does nothing.
      if (n == 1) {
        ASSERT_EQ(failed.boxes.size(), 1u);
        EXPECT_EQ(failed.boxes[0].caption, GetParam().caption);
        EXPECT_FALSE(failed.didItsWork);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, FirstEntryOnAThread,
                         ::testing::ValuesIn(kFirstEntries),
                         pxtest::ParamName());

}  // namespace
