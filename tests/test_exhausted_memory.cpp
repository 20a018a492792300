#include <gtest/gtest.h>

#include "host/allocation_hooks.h"
#include "tests/support/plugin_session.h"

namespace {

// Not one heap block to be had from the run's start: the exception lives in
// the runtime's emergency store, and the thread's exception record must
// already exist, or the runtime ends the process instead of reporting.
TEST(ExhaustedMemory, NoHeapAtAllStillEndsInTheRunsBox) {
  pxtest::PluginSession session("HKCU\\Software\\PxTest", "InstallDir",
                                "C:\\Default");
  session.plugin.start(session.host);
  {
    pxhost::AllocationHooks heap(session.plugin.module());
    heap.failFrom(1);
    session.plugin.run();
    EXPECT_GT(heap.failures(), 0u);
  }
  session.plugin.end();
  ASSERT_EQ(session.plugin.boxes().size(), 1u);
  EXPECT_EQ(session.plugin.boxes()[0].text, "std::bad_alloc");
  EXPECT_EQ(session.plugin.boxes()[0].caption,
            "C++ Exception: DetectInstallDir");
  EXPECT_FALSE(session.installPath().has_value());
}

}  // namespace
