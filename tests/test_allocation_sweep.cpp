// Every allocation of a whole event cycle failed in turn, alone and from
// that one on: the plug-in must still stand, report what failed, give back
// every block and close every key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "detect/configuration.h"
#include "tests/fixtures/disk_witness.h"
#include "tests/fixtures/event_cycle.h"
#include "tests/fixtures/rich_registry.h"
#include "tests/support/param_name.h"

namespace {

using pxhost::CapturedBox;
using pxhost::ReferenceHost;
using pxtest::CycleRecord;
using pxtest::Step;

constexpr char kOutOfMemory[] = "std::bad_alloc";

// Routines that report a failure and hand back what they had gathered, so
// that the run goes on with fewer candidates.
const std::set<std::string> kDiscoveryCaptions = {
    "C++ Exception: GetPhotoshopDirectories",
    "C++ Exception: GetPhotoshopElementsDirectories",
    "C++ Exception: GetPSPDirectories",
    "C++ Exception: Photoshop Section",
    "C++ Exception: Photoshop Elements Section",
    "C++ Exception: Jasc Section",
    "C++ Exception: Corel Section",
    "C++ Exception: GetPhotoLineDirectories",
    "C++ Exception: PhotoLine Section",
    "C++ Exception: GetPhotoPlusDirectories",
    "C++ Exception: PhotoPlus Section",
    "C++ Exception: Photoshop Shared Folder",
    "C++ Exception: Affinity Photo",
    "C++ Exception: Affinity"};

bool isRoutineCaption(const std::string& caption) {
  return caption == "C++ Exception: EventsHandler" ||
         caption == "C++ Exception: DetectInstallDir" ||
         kDiscoveryCaptions.count(caption) != 0;
}

bool isOutOfMemoryBox(const CapturedBox& box) {
  return box.text == kOutOfMemory && isRoutineCaption(box.caption);
}

struct Scenario {
  const char* name;
  void (*prepare)(pxtest::RegistryTree&);
  void (*configure)(ReferenceHost&);
  std::vector<Step> steps;
  const char* winner;  // what every write must be, unless a box said why not
  std::size_t listWrites = 0;  // of a list variable, in a cycle that fails not
  // Folders and files on the disk, searched on an ARM64 Windows.
  void (*prepareDisk)(pxtest::DiskTree&) = nullptr;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

void editorsAndPreviousInstall(pxtest::RegistryTree& registry) {
  pxtest::addEditors(registry);
  pxtest::addPreviousInstall(registry);
}

const Scenario kScenarios[] = {
    {"editors and an earlier installation",
     editorsAndPreviousInstall,
     pxtest::configureForRichRegistry,
     {Step::kStart, Step::kRun, Step::kEnd},
     pxtest::kEarlierInstallationWinner},
    {"faulty configuration",
     editorsAndPreviousInstall,
     pxtest::configureFaultily,
     {Step::kStart, Step::kRun, Step::kEnd},
     nullptr},
    {"run before start",
     editorsAndPreviousInstall,
     pxtest::configureForRichRegistry,
     {Step::kRun},
     nullptr},
    {"start, three runs, end",
     pxtest::addEditors,
     pxtest::configureForRichRegistry,
     {Step::kStart, Step::kRun, Step::kRun, Step::kRun, Step::kEnd},
     pxtest::kEditorsWinner},
    // The second start replaces the proxy; failing, it leaves the first.
    {"two starts, a run, an end",
     editorsAndPreviousInstall,
     pxtest::configureForRichRegistry,
     {Step::kStart, Step::kStart, Step::kRun, Step::kEnd},
     pxtest::kEarlierInstallationWinner},
    {"today's editors for a 64-bit plug-in, with the list variable",
     pxtest::addTodaysEditors,
     pxtest::configureForTodaysEditors,
     {Step::kStart, Step::kRun, Step::kEnd},
     pxtest::kTodaysWinner,
     1},
    {"every editor, item and option for a 64-bit plug-in",
     pxtest::addEveryEditor,
     pxtest::configureForEveryOption64,
     {Step::kStart, Step::kRun, Step::kEnd},
     pxtest::kEveryOption64Winner,
     2},
    {"every editor, item and option for a 32-bit plug-in",
     pxtest::addEveryEditor,
     pxtest::configureForEveryOption32,
     {Step::kStart, Step::kRun, Step::kEnd},
     pxtest::kEveryOption32Winner,
     2},
    {"the disk as a witness on an ARM64 Windows, both lists",
     pxtest::addDiskWitnessKeys,
     pxtest::configureForDiskWitness,
     {Step::kStart, Step::kRun, Step::kEnd},
     pxtest::kDiskWitnessWinner,
     2,
     pxtest::addDiskWitnessFiles},
    // Beyond the length that the sort handles by insertion alone.
    {"twenty-one candidates of one version",
     pxtest::addManyOfOneVersion,
     pxtest::configureForRichRegistry,
     {Step::kStart, Step::kRun, Step::kEnd},
     pxtest::kManyOfOneVersionWinner},
};

class AllocationSweep : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    GetParam().prepare(registry_);
    if (GetParam().prepareDisk) {
      GetParam().prepareDisk(disk_);
      watched_.disk.setNativeMachine(pxtest::kDiskWitnessNativeMachine);
    }
  }

  CycleRecord cycle() {
    return pxtest::runCycle(watched_, GetParam().steps, GetParam().configure);
  }

  // The module's own reports that a failure may bring about: the run event
  // that finds no proxy because the start event failed, and the
  // configuration box.
  bool isOwnReport(const CapturedBox& box) const {
    return (box.caption == notStarted_.caption &&
            box.text == notStarted_.text) ||
           (box.caption == pxps::kConfigurationBoxCaption &&
            box.text == pxps::kConfigurationBoxText);
  }

  void learnNotStartedBox() {
    const CycleRecord record = pxtest::runCycle(
        watched_, {Step::kRun}, pxtest::configureForRichRegistry);
    ASSERT_EQ(record.boxes.size(), 1u);
    notStarted_ = record.boxes[0];
  }

  void judge(const CycleRecord& failed, const CycleRecord& baseline,
             bool singleFailure);

  pxtest::RegistryTree registry_;
  pxtest::DiskTree disk_;
  pxtest::WatchedPlugin watched_;
  CapturedBox notStarted_;
};

void AllocationSweep::judge(const CycleRecord& failed,
                            const CycleRecord& baseline, bool singleFailure) {
  EXPECT_EQ(failed.blocksLeft, 0u) << "blocks not given back";
  EXPECT_EQ(failed.keysLeft, 0u) << "keys not closed";
  EXPECT_EQ(failed.filesLeft, 0u) << "files not closed";
  EXPECT_EQ(watched_.heap.guardViolations(), 0u) << "write past a block";
  ASSERT_GE(failed.failures, 1u);

  std::size_t outOfMemoryBoxes = 0;
  for (const CapturedBox& box : failed.boxes) {
    EXPECT_TRUE(isOutOfMemoryBox(box) || isOwnReport(box))
        << box.caption << ": " << box.text;
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    if (isOutOfMemoryBox(box)) ++outOfMemoryBoxes;
  }
  if (singleFailure) {
    EXPECT_LE(outOfMemoryBoxes, 1u) << "one failure, one report";
    // A failure the runtime absorbs without a report must change nothing.
    if (outOfMemoryBoxes == 0) {
      ASSERT_EQ(failed.writes.size(), baseline.writes.size());
      for (std::size_t w = 0; w < failed.writes.size(); ++w) {
        EXPECT_EQ(failed.writes[w].value, baseline.writes[w].value);
      }
      EXPECT_EQ(failed.boxes.size(), baseline.boxes.size());
    }
  }

  for (const pxtest::InstallPathWrite& write : failed.writes) {
    const pxtest::RunSpan& run = failed.runs[write.run];
    bool discoveryReported = false;
    for (std::size_t b = run.firstBox; b < write.boxesBefore; ++b) {
      const CapturedBox& box = failed.boxes[b];
      discoveryReported |= box.text == kOutOfMemory &&
                           kDiscoveryCaptions.count(box.caption) != 0;
    }
    ASSERT_NE(GetParam().winner, nullptr) << "wrote " << write.value;
    EXPECT_TRUE(write.value == GetParam().winner || discoveryReported)
        << "a different winner without a box: " << write.value;
  }
  // A list is written after InstallPath in its run; the path list starts
  // with it, and the name list follows with as many lines.
  const auto lineCount = [](const std::string& list) {
    return std::count(list.begin(), list.end(), '\n') + 1;
  };
  for (std::size_t l = 0; l < failed.otherWrites.size(); ++l) {
    const pxtest::InstallPathWrite& list = failed.otherWrites[l];
    const auto installPath = std::find_if(
        failed.writes.begin(), failed.writes.end(),
        [&](const pxtest::InstallPathWrite& w) { return w.run == list.run; });
    ASSERT_NE(installPath, failed.writes.end()) << "a list without InstallPath";
    if (list.variable == pxtest::kNameListVariable) {
      ASSERT_GE(l, 1u) << "names without their paths";
      EXPECT_EQ(failed.otherWrites[l - 1].run, list.run);
      EXPECT_EQ(lineCount(list.value),
                lineCount(failed.otherWrites[l - 1].value));
    } else {
      EXPECT_EQ(list.value.substr(0, list.value.find('\r')),
                installPath->value);
    }
  }
  // A run that reports its own failure has written nothing.
  for (std::size_t r = 0; r < failed.runs.size(); ++r) {
    const pxtest::RunSpan& run = failed.runs[r];
    const bool runFailed = std::any_of(
        failed.boxes.begin() + run.firstBox, failed.boxes.begin() + run.endBox,
        [](const CapturedBox& box) {
          return box.caption == "C++ Exception: DetectInstallDir";
        });
    const bool wrote = std::any_of(
        failed.writes.begin(), failed.writes.end(),
        [r](const pxtest::InstallPathWrite& write) { return write.run == r; });
    EXPECT_FALSE(runFailed && wrote) << "run " << r;
  }
}

TEST_P(AllocationSweep, EveryAllocationFailedAloneAndFromThereOn) {
  learnNotStartedBox();
  const CycleRecord baseline = cycle();
  ASSERT_EQ(baseline.failures, 0u);
  ASSERT_EQ(baseline.blocksLeft, 0u);
  ASSERT_EQ(baseline.keysLeft, 0u);
  for (const auto& write : baseline.writes) {
    ASSERT_EQ(write.value, GetParam().winner);
  }
  ASSERT_EQ(baseline.otherWrites.size(), GetParam().listWrites);
  if (GetParam().winner) {
    ASSERT_FALSE(baseline.writes.empty());
  }

  const std::uint64_t allocations = baseline.allocations;
  std::size_t cases = 0;
  for (const bool single : {true, false}) {
    for (std::uint64_t i = 1; i <= allocations && !HasFailure(); ++i) {
      SCOPED_TRACE((single ? "allocation " : "allocations from ") +
                   std::to_string(i) + " of " + std::to_string(allocations) +
                   " failing");
      single ? watched_.heap.failOnly(i) : watched_.heap.failFrom(i);
      const CycleRecord failed = cycle();
      watched_.heap.failNone();
      judge(failed, baseline, single);
      ++cases;
    }
  }
  std::printf("allocation sweep, %s: K = %llu, %zu cases\n", GetParam().name,
              static_cast<unsigned long long>(allocations), cases);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AllocationSweep,
                         ::testing::ValuesIn(kScenarios), pxtest::ParamName());

}  // namespace
