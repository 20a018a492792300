// A host may load and unload the module as often as it likes in one
// process: an installer builder reading every plug-in's record, a host that
// unloads plug-ins between uses. Each unload must give back what the load
// and the module's use took, on every thread, or the process runs out of
// thread-local slots or memory in the end.

#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "tests/fixtures/plugin_session.h"
#include "tests/fixtures/watched_plugin.h"

namespace {

// The thread-local slot the system would hand out next.
DWORD nextFreeTlsSlot() {
  const DWORD slot = TlsAlloc();
  if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
  return slot;
}

// The handle the system would hand out next. Wine hands out the lowest
// free handle value, so a handle that each load leaves open shows as a rise.
ULONG_PTR nextFreeHandle() {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(event);
  return reinterpret_cast<ULONG_PTR>(event);
}

// Private memory committed in the whole address space.
std::size_t committedPrivateBytes() {
  std::size_t committed = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* at = nullptr;
       VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
      committed += region.RegionSize;
  }
  return committed;
}

// Blocks live in the C runtime's heap, which the module shares with this
// program: a count that sees the module's blocks also after it is unloaded.
std::size_t liveRuntimeHeapBlocks() {
  const auto heap = reinterpret_cast<HANDLE>(_get_heap_handle());
  std::size_t live = 0;
  PROCESS_HEAP_ENTRY entry{};
  HeapLock(heap);
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++live;
  }
  HeapUnlock(heap);
  return live;
}

// Load with the information request, a run before start (reported: a raise
// inside the module), a whole cycle, unload.
void loadUseAndUnload() {
  pxtest::PluginSession session("HKCU\\Software\\PxTest", "InstallDir",
                                "C:\\Default");
  session.plugin.run();
  session.startRunEnd();
  EXPECT_EQ(session.plugin.boxes().size(), 1u);
  EXPECT_TRUE(session.installPath());
}

TEST(LoadAndUnload, ThreeThousandTimesKeepSlotsHandlesAndMemory) {
  constexpr int kLoads = 3000;
  // Room for the heaps settling; a trace of each load, however small, shows
  // in the count of live blocks.
  constexpr std::size_t kMemoryAllowance = 64 * 1024;
  loadUseAndUnload();
  const DWORD slotBefore = nextFreeTlsSlot();
  const ULONG_PTR handleBefore = nextFreeHandle();
  const std::size_t bytesBefore = committedPrivateBytes();
  const std::size_t blocksBefore = liveRuntimeHeapBlocks();
  for (int load = 0; load < kLoads && !HasFailure(); ++load) {
    loadUseAndUnload();
    ASSERT_EQ(nextFreeTlsSlot(), slotBefore) << "after load " << load;
  }
  const std::size_t bytesAfter = committedPrivateBytes();
  const ULONG_PTR handleAfter = nextFreeHandle();
  EXPECT_LE(bytesAfter, bytesBefore + kMemoryAllowance);
  EXPECT_EQ(liveRuntimeHeapBlocks(), blocksBefore);
  EXPECT_EQ(handleAfter, handleBefore) << "handles left open";
  std::printf(
      "%d loads: next TLS slot %lu throughout, next handle %#lx before and "
      "%#lx after, committed private memory %zu KB before and %zu KB after\n",
      kLoads, slotBefore, static_cast<unsigned long>(handleBefore),
      static_cast<unsigned long>(handleAfter), bytesBefore / 1024,
      bytesAfter / 1024);
}

// An installer that ends without the end event (a crash, a user killing
// it, a host that never sends one) and unloads the module: the unload frees
// the proxy the start made.
TEST(LoadAndUnload, AStartWithoutAnEndLeavesNothingAtTheUnload) {
  constexpr int kLoads = 1000;
  const auto loadStartAndUnload = [] {
    pxtest::PluginSession session;
    session.plugin.start(session.host);
  };
  loadStartAndUnload();
  const std::size_t bytesBefore = committedPrivateBytes();
  const std::size_t blocksBefore = liveRuntimeHeapBlocks();
  for (int load = 0; load < kLoads; ++load) loadStartAndUnload();
  EXPECT_EQ(liveRuntimeHeapBlocks(), blocksBefore);
  EXPECT_LE(committedPrivateBytes(), bytesBefore + 64 * 1024);
}

// A thread's part of the runtime's state is made on its first entry into
// the module.
TEST(LoadAndUnload, AThreadThatEndsLeavesNoBlocks) {
  pxtest::WatchedPlugin watched;
  const std::size_t blocksBefore = watched.heap.liveBlocks();
  watched.heap.resetCounters();
  std::thread([&watched] { watched.plugin.run(); }).join();
  ASSERT_GT(watched.heap.attempts(), 0u) << "the thread made no state";
  EXPECT_EQ(watched.heap.liveBlocks(), blocksBefore);
}

// Threads that met the module and still run when it is unloaded: their
// state can only be given back by the unload.
TEST(LoadAndUnload, ThreadsStillRunningAtTheUnloadLeaveNoBlocks) {
  constexpr int kLoads = 50;
  const auto loadMeetAndUnload = [] {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, unloaded = false;
    std::thread parked;
    {
      pxhost::HostedPlugin plugin(pxtest::shippedDllPath());
      parked = std::thread([&] {
        plugin.run();
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return unloaded; });
      });
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return entered; });
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      unloaded = true;
    }
    changed.notify_all();
    parked.join();
  };
  loadMeetAndUnload();
  const std::size_t blocksBefore = liveRuntimeHeapBlocks();
  for (int load = 0; load < kLoads; ++load) loadMeetAndUnload();
  EXPECT_EQ(liveRuntimeHeapBlocks(), blocksBefore);
}

// A host may end a thread from inside its message function (ExitThread),
// in the middle of a run: the run's frames never return, and what they held
// is freed by nothing but the unload.
std::size_t callsBeforeExit = 0;
pxps::HostCallback answeringFunction = nullptr;

std::uint32_t WINAPI exitingMessageFunction(std::uint32_t context,
                                            const char* message, void* data,
                                            void* extra, std::uint32_t last) {
  if (callsBeforeExit-- == 0) ExitThread(0);
  return answeringFunction(context, message, data, extra, last);
}

struct ExitingRun {
  pxtest::PluginSession& session;
  pxps::HostRecord record;
};

// A start and a run, on a thread of its own.
DWORD WINAPI startAndRun(void* parameter) {
  auto& run = *static_cast<ExitingRun*>(parameter);
  run.session.plugin.sendEvent(pxps::kStartEvent, &run.record);
  run.session.plugin.run();
  return 1;
}

// A start and a run on a thread that the host ends at its host call `call`
// (from 0), and the end event after it on this thread. A system thread,
// not std::thread: the runtime's thread library would leave its own blocks
// behind a thread that ends by ExitThread.
void runEndedByExitThreadAt(pxtest::PluginSession& session, std::size_t call) {
  answeringFunction = session.host.record().hostCallback;
  ExitingRun run{session, session.host.record()};
  run.record.hostCallback = &exitingMessageFunction;
  callsBeforeExit = call;
  const HANDLE thread =
      CreateThread(nullptr, 0, &startAndRun, &run, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeThread(thread, &exitCode);
  CloseHandle(thread);
  EXPECT_EQ(exitCode, 0u) << "the run made fewer host calls";
  session.plugin.end();
}

TEST(LoadAndUnload, ARunWhoseThreadEndsInsideAHostCallLeavesNothing) {
  const std::string key = "HKCU\\Software\\PxTest";
  std::size_t callsOfARun = 0;
  {
    pxtest::PluginSession session(key, "InstallDir", "C:\\Default");
    session.startRunEnd();
    callsOfARun = session.host.calls().size();
  }
  ASSERT_GT(callsOfARun, 0u);
  const auto loadEndAtAndUnload = [&key](std::size_t call) {
    pxtest::PluginSession session(key, "InstallDir", "C:\\Default");
    runEndedByExitThreadAt(session, call);
  };
  // The first thread ended so may leave the system's own traces.
  loadEndAtAndUnload(0);
  const std::size_t blocksBefore = liveRuntimeHeapBlocks();
  const DWORD heapsBefore = GetProcessHeaps(0, nullptr);
  for (std::size_t call = 0; call < callsOfARun && !HasFailure(); ++call) {
    loadEndAtAndUnload(call);
    EXPECT_EQ(liveRuntimeHeapBlocks(), blocksBefore)
        << "thread ended at host call " << call + 1;
    EXPECT_EQ(GetProcessHeaps(0, nullptr), heapsBefore)
        << "thread ended at host call " << call + 1;
  }
}

}  // namespace
