#pragma once
// Watches and fails a module's heap: its imports of the C runtime's
// allocation functions and of the system's heap functions (HeapAlloc,
// HeapReAlloc, HeapFree, HeapDestroy) are redirected to counting versions
// that can be told to fail the n-th allocation, or every allocation from the
// n-th on. A heap destroyed takes its live blocks with it.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/active_hooks.h"
#include "host/import_redirect.h"

namespace pxhost {

class AllocationHooks {
 public:
  explicit AllocationHooks(HMODULE module,
                           const char* runtimeDll = "msvcrt.dll");
  ~AllocationHooks();
  AllocationHooks(const AllocationHooks&) = delete;
  AllocationHooks& operator=(const AllocationHooks&) = delete;

  // Which allocations fail, counted from 1 since the last resetCounters().
  void failOnly(std::uint64_t nth) { failFirst_ = failLast_ = nth; }
  void failFrom(std::uint64_t nth) { failFirst_ = nth, failLast_ = UINT64_MAX; }
  void failNone() { failFirst_ = failLast_ = 0; }

  // Starts a new count of attempts; live blocks are kept.
  void resetCounters();

  std::uint64_t attempts() const { return attempts_; }  // failed ones included
  std::uint64_t failures() const { return failures_; }
  std::size_t liveBlocks() const { return live_.size(); }
  std::size_t liveBytes() const { return liveBytes_; }
  std::size_t peakBytes() const { return peakBytes_; }  // since resetCounters

  // The size the module asked for when it allocated a live block, or nothing
  // for a block the hooks did not hand out.
  std::optional<std::size_t> blockSize(const void* block) const;

  // From now on every block is followed by guard bytes that are checked when
  // it is freed or moved and by checkGuards(): a write past the end of any
  // block the module asked for is counted, not silently absorbed.
  void enableGuards() { guards_ = true; }
  // Guards found overwritten so far, live blocks checked again first.
  std::size_t guardViolations();

  // From now on every block the module frees or moves away is filled with
  // kPoisonByte and held back from the heap for a while: a read through a
  // stale pointer finds the poison, not a block handed out again, and a
  // call through a freed object's virtual table faults at once.
  void poisonFreedBlocks() { poison_ = true; }
  static constexpr unsigned char kPoisonByte = 0xDD;
  // Frees of a block still held back: freed twice. Counted, not passed on.
  std::size_t doubleFrees() const { return doubleFrees_; }

 private:
  // A block of the C runtime (heap null) or of a system heap.
  struct Block {
    std::size_t size;
    bool guarded;
    HANDLE heap;
  };

  static void* __cdecl hookedMalloc(std::size_t size);
  static void* __cdecl hookedCalloc(std::size_t count, std::size_t size);
  static void* __cdecl hookedRealloc(void* block, std::size_t size);
  static void __cdecl hookedFree(void* block);
  static LPVOID WINAPI hookedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size);
  static LPVOID WINAPI hookedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block,
                                         SIZE_T size);
  static BOOL WINAPI hookedHeapFree(HANDLE heap, DWORD flags, LPVOID block);
  static BOOL WINAPI hookedHeapDestroy(HANDLE heap);

  bool nextAttemptFails();
  std::size_t allocationSize(std::size_t size) const;
  void track(void* block, std::size_t size, HANDLE heap);
  void verifyGuard(void* block, Block& info);
  using LiveBlocks = std::unordered_map<void*, Block>;
  void forget(LiveBlocks::iterator found);
  // Gives a block back to its heap, or poisons and holds it back.
  void release(void* block, HANDLE heap);
  void holdBack(void* block, std::size_t size, HANDLE heap);
  void* moveBlock(void* block, std::size_t size, HANDLE heap, DWORD flags);
  // Forgets the blocks of a heap that is being destroyed.
  void forgetHeap(HANDLE heap);

  ActiveHooks<AllocationHooks> active_{this};
  std::uint64_t attempts_ = 0;
  std::uint64_t failures_ = 0;
  std::uint64_t failFirst_ = 0;
  std::uint64_t failLast_ = 0;
  bool guards_ = false;
  std::size_t guardViolations_ = 0;
  LiveBlocks live_;
  std::size_t liveBytes_ = 0;
  std::size_t peakBytes_ = 0;
  bool poison_ = false;
  std::deque<std::pair<void*, HANDLE>> heldBack_;  // oldest first
  std::unordered_set<void*> heldBackSet_;
  std::size_t doubleFrees_ = 0;
  // Last, so the redirections are undone before anything they use goes.
  std::vector<std::unique_ptr<ImportRedirect>> redirects_;
};

}  // namespace pxhost
