// An installer's window stays live under the plug-in's boxes, which have no
// owner, so the installer can deliver its next event from inside a box: an
// end or a start (a user who cancels there), or a run. Every allocation of a
// cycle failed in turn brings up every box a run can show; each time one of
// the three events is delivered from inside the first box. The run whose
// connection was ended or replaced there must go quiet: no host call and no
// box after the nested event, nothing left allocated or open, no use of a
// freed block (the heap poisons them).

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/failure_guard.h"
#include "detect/configuration.h"
#include "tests/fixtures/event_cycle.h"
#include "tests/fixtures/rich_registry.h"
#include "tests/support/param_name.h"

namespace {

using pxhost::CapturedBox;
using pxhost::ReferenceHost;
using pxtest::CycleRecord;
using pxtest::Step;

constexpr char kRunCaption[] = "C++ Exception: DetectInstallDir";

struct Scenario {
  const char* name;
  void (*configure)(ReferenceHost&);
  std::vector<Step> steps;
  const char* winner;  // what a run writes when no box says why not
  // The boxes the sweep must have delivered an event in, whichever event.
  std::set<std::string> boxCaptions;
  // The machine; editors and an earlier installation when none is given.
  void (*prepare)(pxtest::RegistryTree&) = nullptr;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

const Scenario kScenarios[] = {
    {"editors and an earlier installation",
     pxtest::configureForRichRegistry,
     {Step::kStart, Step::kRun, Step::kRun, Step::kEnd},
     pxtest::kEarlierInstallationWinner,
     {"C++ Exception: EventsHandler", kRunCaption,
      "C++ Exception: GetPhotoshopDirectories",
      "C++ Exception: GetPSPDirectories", "C++ Exception: Jasc Section"}},
    {"faulty configuration",
     pxtest::configureFaultily,
     {Step::kStart, Step::kRun, Step::kEnd},
     nullptr,
     {pxps::kConfigurationBoxCaption}},
    {"runs before start",
     pxtest::configureForRichRegistry,
     {Step::kRun, Step::kRun, Step::kEnd},
     pxtest::kEarlierInstallationWinner,
     {kRunCaption}},
    {"every editor, item and option",
     pxtest::configureForEveryOption32,
     {Step::kStart, Step::kRun, Step::kEnd},
     pxtest::kEveryOption32Winner,
     {kRunCaption, "C++ Exception: Photoshop Shared Folder",
      "C++ Exception: PhotoLine Section", "C++ Exception: PhotoPlus Section"},
     pxtest::addEveryEditor},
};

const Step kNestings[] = {Step::kEnd, Step::kStart, Step::kRun};

const char* nameOf(Step step) {
  switch (step) {
    case Step::kStart:
      return "start";
    case Step::kRun:
      return "run";
    case Step::kEnd:
      return "end";
  }
  return "?";
}

class ReentrySweep : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    if (GetParam().prepare) {
      GetParam().prepare(registry_);
      return;
    }
    pxtest::addEditors(registry_);
    pxtest::addPreviousInstall(registry_);
  }

  CycleRecord cycle(Step nesting) {
    return pxtest::runCycle(watched_, GetParam().steps, GetParam().configure,
                            nullptr, nesting);
  }

  void judge(const CycleRecord& record, Step nesting);

  pxtest::RegistryTree registry_;
  pxtest::WatchedPlugin watched_;
};

// Run steps among steps[first] up to, not with, steps[end].
std::size_t runsAmong(const std::vector<Step>& steps, std::size_t first,
                      std::size_t end) {
  std::size_t runs = 0;
  for (std::size_t s = first; s < end; ++s) runs += steps[s] == Step::kRun;
  return runs;
}

void ReentrySweep::judge(const CycleRecord& record, Step nesting) {
  EXPECT_EQ(record.blocksLeft, 0u) << "blocks not given back";
  EXPECT_EQ(record.keysLeft, 0u) << "keys not closed";
  EXPECT_EQ(watched_.heap.guardViolations(), 0u) << "write past a block";
  EXPECT_EQ(watched_.heap.doubleFrees(), 0u);
  for (const CapturedBox& box : record.boxes) {
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    EXPECT_NE(box.text, pxps::kUnknownExceptionText) << box.caption;
  }
  const pxtest::NestedEvent& nested = record.nested;
  if (!nested.delivered) return;

  // A start that could not make its proxy changed nothing.
  const bool connectionChanged =
      nesting == Step::kEnd ||
      (nesting == Step::kStart && nested.boxesDuring == 0);
  if (connectionChanged) {
    EXPECT_EQ(nested.callsAfter, 0u) << "host called after the connection "
                                        "was ended or replaced";
    EXPECT_EQ(nested.boxesAfter, 0u) << "a box after the connection was "
                                        "ended or replaced";
    // Neither the run that showed the box nor any later one writes to the
    // first host again.
    const std::size_t runsBefore = runsAmong(GetParam().steps, 0, nested.step);
    for (const pxtest::InstallPathWrite& write : record.writes) {
      EXPECT_LT(write.run, runsBefore) << write.value;
    }
  }
  if (nested.failuresBefore != record.failures || !GetParam().winner) return;
  // With every failure spent before the box, whatever runs after it is
  // served fully, by the connection then current.
  const std::size_t laterRuns =
      runsAmong(GetParam().steps, nested.step + 1, GetParam().steps.size());
  if (nesting == Step::kStart && connectionChanged) {
    EXPECT_EQ(record.nestedHostWrites,
              std::vector<std::string>(laterRuns, GetParam().winner));
  } else {
    EXPECT_TRUE(record.nestedHostWrites.empty());
  }
  if (nesting == Step::kRun && nested.boxesDuring == 0) {
    // It found a connection (else it would have said so in a box) and was
    // served in full.
    std::size_t nestedWrites = 0;
    for (const pxtest::InstallPathWrite& write : record.writes) {
      if (!write.nested) continue;
      ++nestedWrites;
      EXPECT_EQ(write.value, GetParam().winner);
    }
    EXPECT_EQ(nestedWrites, 1u);
  }
}

TEST_P(ReentrySweep, EveryBoxOfACycleWithEachEventDeliveredInside) {
  for (const Step nesting : kNestings) {
    SCOPED_TRACE(std::string("nested ") + nameOf(nesting));
    watched_.heap.failNone();
    const std::uint64_t allocations = cycle(nesting).allocations;
    std::set<std::string> captions;
    std::size_t cases = 0;
    for (const bool single : {true, false}) {
      // 0: no failure, for the boxes a scenario shows by itself.
      for (std::uint64_t i = 0; i <= allocations && !HasFailure(); ++i) {
        SCOPED_TRACE((single ? "allocation " : "allocations from ") +
                     std::to_string(i) + " of " + std::to_string(allocations) +
                     " failing");
        if (i == 0) {
          watched_.heap.failNone();
        } else {
          single ? watched_.heap.failOnly(i) : watched_.heap.failFrom(i);
        }
        const CycleRecord record = cycle(nesting);
        watched_.heap.failNone();
        judge(record, nesting);
        if (record.nested.delivered) captions.insert(record.nested.caption);
        ++cases;
      }
    }
    for (const std::string& caption : GetParam().boxCaptions) {
      EXPECT_EQ(captions.count(caption), 1u)
          << "never delivered inside " << caption;
    }
    std::printf("reentry sweep, %s, nested %s: K = %llu, %zu cases\n",
                GetParam().name, nameOf(nesting),
                static_cast<unsigned long long>(allocations), cases);
  }
}

// The first allocation of a start, run and end cycle whose failure brings up
// a box with caption, or 0 if none does.
std::uint64_t allocationShowing(pxtest::WatchedPlugin& watched,
                                const std::string& caption) {
  const std::vector<Step> steps = {Step::kStart, Step::kRun, Step::kEnd};
  const std::uint64_t allocations =
      pxtest::runCycle(watched, steps, pxtest::configureForRichRegistry)
          .allocations;
  for (std::uint64_t i = 1; i <= allocations; ++i) {
    watched.heap.failOnly(i);
    const CycleRecord record =
        pxtest::runCycle(watched, steps, pxtest::configureForRichRegistry);
    watched.heap.failNone();
    if (!record.boxes.empty() && record.boxes[0].caption == caption) return i;
  }
  return 0;
}

// Two runs deep: a run delivered inside the box of one Paint Shop Pro
// version, after which a run would go on to the next version and to
// InstallPath, and the end or a start delivered inside the nested run's own
// box. Both runs go quiet; the proxy they shared goes when the outer one
// returns; the next run is served by the connection then current.
TEST(Reentry, TwoRunsDeepBothGoQuietAndTheirProxyGoesWithTheOuter) {
  pxtest::RegistryTree registry;
  pxtest::addEditors(registry);
  for (const Step inner : {Step::kEnd, Step::kStart}) {
    SCOPED_TRACE(std::string("inner ") + nameOf(inner));
    pxtest::WatchedPlugin watched;
    const std::uint64_t jascFailure =
        allocationShowing(watched, "C++ Exception: Jasc Section");
    ASSERT_NE(jascFailure, 0u);
    ReferenceHost first;
    pxtest::configureForRichRegistry(first);
    ReferenceHost second;
    pxtest::configureForRichRegistry(second);
    const std::size_t blocksBefore = watched.heap.liveBlocks();

    std::size_t firstHostCalls = 0;
    watched.plugin.whileBoxOpen([&](const CapturedBox&) {
      if (watched.plugin.boxes().size() == 1) {
        // The nested run fails at once and shows its own box.
        watched.heap.failOnly(watched.heap.attempts() + 1);
        watched.plugin.run();
      } else if (inner == Step::kEnd) {
        watched.plugin.end();
      } else {
        watched.plugin.start(second);
      }
      firstHostCalls = first.calls().size();
    });
    watched.plugin.clearBoxes();
    watched.heap.resetCounters();
    watched.heap.failOnly(jascFailure);
    watched.plugin.start(first);
    EXPECT_EQ(watched.plugin.run(), 0u);
    watched.heap.failNone();
    watched.plugin.whileBoxOpen(nullptr);

    ASSERT_EQ(watched.plugin.boxes().size(), 2u);
    EXPECT_EQ(watched.plugin.boxes()[0].caption, "C++ Exception: Jasc Section");
    EXPECT_EQ(watched.plugin.boxes()[1].caption, kRunCaption);
    EXPECT_EQ(first.calls().size(), firstHostCalls);
    EXPECT_EQ(first.variable("InstallPath"), std::nullopt);
    // Only a proxy made inside is left.
    EXPECT_EQ(watched.heap.liveBlocks(),
              blocksBefore + (inner == Step::kStart ? 1 : 0));

    watched.plugin.clearBoxes();
    watched.plugin.run();
    if (inner == Step::kEnd) {
      ASSERT_EQ(watched.plugin.boxes().size(), 1u);
      EXPECT_EQ(watched.plugin.boxes()[0].caption, kRunCaption);
      EXPECT_TRUE(second.calls().empty());
    } else {
      EXPECT_TRUE(watched.plugin.boxes().empty());
      EXPECT_EQ(second.variable("InstallPath"), pxtest::kEditorsWinner);
    }
    EXPECT_EQ(first.calls().size(), firstHostCalls);
    watched.plugin.end();
    EXPECT_EQ(watched.heap.liveBlocks(), blocksBefore);
    EXPECT_EQ(watched.registry.openKeys(), 0u);
    EXPECT_EQ(watched.heap.doubleFrees(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ReentrySweep,
                         ::testing::ValuesIn(kScenarios), pxtest::ParamName());

}  // namespace
