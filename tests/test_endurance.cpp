// A long installer session in one process: whatever one cycle of events
// leaves behind, a thousand of them make visible.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tests/fixtures/rich_registry.h"
#include "tests/fixtures/watched_plugin.h"

namespace {

// Repeats start, run and end on one loaded plug-in and one host, then compares the heap with its
// state before the first cycle.
TEST(Endurance, AThousandCyclesLeaveHeapAndRegistryAsFound) {
  constexpr int kCycles = 1000;
  pxtest::RegistryTree registry;
  pxtest::addEditors(registry);
  pxtest::addPreviousInstall(registry);
  pxtest::WatchedPlugin watched;
  pxhost::ReferenceHost host;
  pxtest::configureForRichRegistry(host);

  // Measured after the plug-in is loaded and the host configured, so that only what the cycles
  // leave behind can make a difference.
  const std::size_t blocksBefore = watched.heap.liveBlocks();
  const std::size_t bytesBefore = watched.heap.liveBytes();
  watched.heap.resetCounters();
  const auto began = std::chrono::steady_clock::now();
  // HasFailure ends the loop after the first bad cycle instead of repeating its message up to a
  // thousand times.
  for (int cycle = 0; cycle < kCycles && !HasFailure(); ++cycle) {
    // Blanked so that the winner left by the previous cycle cannot pass for this one's result.
    host.setVariable("InstallPath", "");
    watched.plugin.start(host);
    watched.plugin.run();
    watched.plugin.end();
    // Otherwise the host's record of calls would grow with each cycle.
    host.clearCalls();
    EXPECT_EQ(host.variable("InstallPath"), pxtest::kEarlierInstallationWinner)
        << "cycle " << cycle;
  }
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - began;

  EXPECT_TRUE(watched.plugin.boxes().empty());
  EXPECT_EQ(watched.heap.liveBlocks(), blocksBefore);
  // Bytes are compared too, as an equal number of blocks could hide larger ones.
  EXPECT_EQ(watched.heap.liveBytes(), bytesBefore);
  EXPECT_EQ(watched.registry.openKeys(), 0u);
  EXPECT_EQ(watched.heap.guardViolations(), 0u);
  std::printf(
      "endurance: %d cycles, %llu allocations, %llu keys opened, %zu live "
      "blocks before and %zu after, %.1f s\n",
      kCycles, static_cast<unsigned long long>(watched.heap.attempts()),
      static_cast<unsigned long long>(
          watched.registry.count(pxhost::RegistryFunction::kOpenKey)),
      blocksBefore, watched.heap.liveBlocks(), took.count());
}

}  // namespace
