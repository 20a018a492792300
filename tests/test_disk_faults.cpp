// Every look at the disk failed in turn, as a locked, busy or unreadable
// disk answers: never a box, never a file, key or block left, and
// InstallPath still the path of a candidate the machine holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixtures/disk_witness.h"
#include "tests/fixtures/event_cycle.h"

namespace {

using pxhost::FileCall;
using pxhost::FileFunction;

TEST(DiskSweep, EveryFileCallFailedInTurnIsSilent) {
  pxtest::RegistryTree registry;
  pxtest::addDiskWitnessKeys(registry);
  pxtest::DiskTree disk;
  pxtest::addDiskWitnessFiles(disk);
  pxtest::WatchedPlugin watched;
  watched.disk.setNativeMachine(pxtest::kDiskWitnessNativeMachine);
  std::uint64_t calls = 0;
  std::uint64_t failing = 0;
  DWORD error = ERROR_SUCCESS;
  watched.disk.setInjector([&](const FileCall&) -> std::optional<DWORD> {
    if (++calls != failing) return std::nullopt;
    return error;
  });
  const auto cycle = [&] {
    calls = 0;
    watched.disk.clearCalls();
    return pxtest::runCycle(
        watched, {pxtest::Step::kStart, pxtest::Step::kRun, pxtest::Step::kEnd},
        pxtest::configureForDiskWitness);
  };
  ASSERT_EQ(cycle().writes.at(0).value, pxtest::kDiskWitnessWinner);
  const std::uint64_t fileCalls = calls;
  ASSERT_GT(fileCalls, 0u);

  std::size_t cases = 0;
  for (const DWORD failure :
       {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_SHARING_VIOLATION},
        DWORD{ERROR_NOT_READY}}) {
    error = failure;
    for (failing = 1; failing <= fileCalls && !::testing::Test::HasFailure();
         ++failing) {
      SCOPED_TRACE("file call " + std::to_string(failing) + " fails with " +
                   std::to_string(error));
      const pxtest::CycleRecord record = cycle();
      EXPECT_TRUE(record.boxes.empty()) << record.boxes.front().text;
      EXPECT_EQ(record.keysLeft, 0u);
      EXPECT_EQ(record.blocksLeft, 0u);
      EXPECT_EQ(record.filesLeft, 0u);
      // A disk that cannot tell drops nothing: Photoshop 2025, whose
      // header went unread, or 2023, whose absence went unseen, may stand,
      // and the shared folder still wins, at a version as high or higher.
      ASSERT_EQ(record.writes.size(), 1u);
      EXPECT_EQ(record.writes[0].value, pxtest::kDiskWitnessWinner);
      ++cases;
    }
  }
  std::printf("disk sweep: %llu file calls a cycle, %zu cases\n",
              static_cast<unsigned long long>(fileCalls), cases);
}

}  // namespace
