#include "host/allocation_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/proc_address.h"

namespace pxhost {
namespace {

constexpr std::size_t kGuardSize = 16;
constexpr unsigned char kGuardByte = 0xFD;
// Freed blocks held back, the oldest given back first: enough for a stale
// pointer to be used a whole event cycle later.
constexpr std::size_t kHeldBackBlocks = 4096;

// The runtime's own functions, reached past any redirected import: the
// watched module may be this very program, whose every call to them, the
// hooks' own included, goes through the table being rewritten.
struct RuntimeHeap {
  void*(__cdecl* malloc)(std::size_t) = &std::malloc;
  void*(__cdecl* calloc)(std::size_t, std::size_t) = &std::calloc;
  void*(__cdecl* realloc)(void*, std::size_t) = &std::realloc;
  void(__cdecl* free)(void*) = &std::free;
};
RuntimeHeap runtimeHeap;

// The system's heap functions, likewise.
struct SystemHeap {
  decltype(&HeapAlloc) alloc = &HeapAlloc;
  decltype(&HeapReAlloc) reAlloc = &HeapReAlloc;
  decltype(&HeapFree) free = &HeapFree;
  decltype(&HeapDestroy) destroy = &HeapDestroy;
};
SystemHeap systemHeap;

// A block's own heap: the C runtime's (null) or a system heap.
void* allocateOn(HANDLE heap, DWORD flags, std::size_t size) {
  return heap ? systemHeap.alloc(heap, flags, size) : runtimeHeap.malloc(size);
}
void* resizeOn(HANDLE heap, DWORD flags, void* block, std::size_t size) {
  return heap ? systemHeap.reAlloc(heap, flags, block, size)
              : runtimeHeap.realloc(block, size);
}
void freeOn(HANDLE heap, void* block) {
  if (heap) {
    systemHeap.free(heap, 0, block);
  } else {
    runtimeHeap.free(block);
  }
}

// The hooks' own bookkeeping allocates too; when the watched module is this
// program, those calls come back here and go straight to the runtime.
bool insideHook = false;

class HookScope {
 public:
  HookScope() { insideHook = true; }
  ~HookScope() { insideHook = false; }
};

}  // namespace

AllocationHooks::AllocationHooks(HMODULE module, const char* runtimeDll) {
  // Taken from the runtime and the system themselves before any slot
  // changes: a slot may already lead here, and the redirections below
  // allocate.
  const HMODULE runtime = GetModuleHandleA(runtimeDll);
  const auto real = [](HMODULE dll, const char* name, auto fallback) {
    const auto found =
        dll ? procAddress<decltype(fallback)>(dll, name) : nullptr;
    return found ? found : fallback;
  };
  runtimeHeap.malloc = real(runtime, "malloc", runtimeHeap.malloc);
  runtimeHeap.calloc = real(runtime, "calloc", runtimeHeap.calloc);
  runtimeHeap.realloc = real(runtime, "realloc", runtimeHeap.realloc);
  runtimeHeap.free = real(runtime, "free", runtimeHeap.free);
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  systemHeap.alloc = real(kernel, "HeapAlloc", systemHeap.alloc);
  systemHeap.reAlloc = real(kernel, "HeapReAlloc", systemHeap.reAlloc);
  systemHeap.free = real(kernel, "HeapFree", systemHeap.free);
  systemHeap.destroy = real(kernel, "HeapDestroy", systemHeap.destroy);
  const std::pair<const char*, void*> hooks[] = {
      {"malloc", reinterpret_cast<void*>(&hookedMalloc)},
      {"calloc", reinterpret_cast<void*>(&hookedCalloc)},
      {"realloc", reinterpret_cast<void*>(&hookedRealloc)},
      {"free", reinterpret_cast<void*>(&hookedFree)},
  };
  for (const auto& [name, replacement] : hooks) {
    redirects_.push_back(std::make_unique<ImportRedirect>(module, runtimeDll,
                                                          name, replacement));
  }
  const std::pair<const char*, void*> systemHooks[] = {
      {"HeapAlloc", reinterpret_cast<void*>(&hookedHeapAlloc)},
      {"HeapReAlloc", reinterpret_cast<void*>(&hookedHeapReAlloc)},
      {"HeapFree", reinterpret_cast<void*>(&hookedHeapFree)},
      {"HeapDestroy", reinterpret_cast<void*>(&hookedHeapDestroy)},
  };
  for (const auto& [name, replacement] : systemHooks) {
    redirects_.push_back(std::make_unique<ImportRedirect>(
        module, "kernel32.dll", name, replacement));
  }
}

// Straight to the runtime: nothing the module does reaches these blocks.
AllocationHooks::~AllocationHooks() {
  for (const auto& [block, heap] : heldBack_) freeOn(heap, block);
}

void AllocationHooks::resetCounters() {
  attempts_ = failures_ = 0;
  peakBytes_ = liveBytes_;
}

std::optional<std::size_t> AllocationHooks::blockSize(const void* block) const {
  const auto found = live_.find(const_cast<void*>(block));
  if (found == live_.end()) return std::nullopt;
  return found->second.size;
}

std::size_t AllocationHooks::guardViolations() {
  for (auto& [block, info] : live_) verifyGuard(block, info);
  return guardViolations_;
}

bool AllocationHooks::nextAttemptFails() {
  ++attempts_;
  const bool fails =
      failFirst_ != 0 && attempts_ >= failFirst_ && attempts_ <= failLast_;
  if (fails) ++failures_;
  return fails;
}

// A size so large that the guards do not fit asks for everything, which the
// runtime refuses like the size itself.
std::size_t AllocationHooks::allocationSize(std::size_t size) const {
  if (!guards_) return size;
  if (size > std::numeric_limits<std::size_t>::max() - kGuardSize) {
    return std::numeric_limits<std::size_t>::max();
  }
  return size + kGuardSize;
}

void AllocationHooks::track(void* block, std::size_t size, HANDLE heap) {
  live_[block] = Block{size, guards_, heap};
  if (guards_) {
    std::memset(static_cast<char*>(block) + size, kGuardByte, kGuardSize);
  }
  liveBytes_ += size;
  if (liveBytes_ > peakBytes_) peakBytes_ = liveBytes_;
}

// An overwritten guard is counted once; the block is not watched after that.
void AllocationHooks::verifyGuard(void* block, Block& info) {
  if (!info.guarded) return;
  const auto* guard = static_cast<const unsigned char*>(block) + info.size;
  if (std::any_of(guard, guard + kGuardSize,
                  [](unsigned char byte) { return byte != kGuardByte; })) {
    ++guardViolations_;
    info.guarded = false;
  }
}

void AllocationHooks::forget(LiveBlocks::iterator found) {
  liveBytes_ -= found->second.size;
  live_.erase(found);
}

// Blocks from before the hooks (the runtime's start-up) are not counted,
// nor poisoned: their sizes are not known.
void AllocationHooks::release(void* block, HANDLE heap) {
  const auto found = live_.find(block);
  if (found == live_.end()) {
    if (heldBackSet_.count(block) != 0) {
      ++doubleFrees_;
      return;
    }
    return freeOn(heap, block);
  }
  verifyGuard(block, found->second);
  const std::size_t size = found->second.size;
  forget(found);
  if (!poison_) return freeOn(heap, block);
  holdBack(block, size, heap);
}

void AllocationHooks::holdBack(void* block, std::size_t size, HANDLE heap) {
  std::memset(block, kPoisonByte, size);
  heldBack_.emplace_back(block, heap);
  heldBackSet_.insert(block);
  if (heldBack_.size() > kHeldBackBlocks) {
    const auto [oldest, itsHeap] = heldBack_.front();
    heldBackSet_.erase(oldest);
    freeOn(itsHeap, oldest);
    heldBack_.pop_front();
  }
}

// The heap frees its blocks itself, the held-back ones among them.
void AllocationHooks::forgetHeap(HANDLE heap) {
  for (auto found = live_.begin(); found != live_.end();) {
    const auto next = std::next(found);
    if (found->second.heap == heap) forget(found);
    found = next;
  }
  for (auto held = heldBack_.begin(); held != heldBack_.end();) {
    if (held->second == heap) {
      heldBackSet_.erase(held->first);
      held = heldBack_.erase(held);
    } else {
      ++held;
    }
  }
}

// With poisoning, every resize moves the block, so that a pointer kept
// across it finds the poison too.
void* AllocationHooks::moveBlock(void* block, std::size_t size, HANDLE heap,
                                 DWORD flags) {
  const auto found = live_.find(block);
  if (!poison_ || found == live_.end()) {
    // The old guard is checked while it is still there to be read.
    if (found != live_.end()) verifyGuard(block, found->second);
    void* moved = resizeOn(heap, flags, block, allocationSize(size));
    if (moved) {
      if (found != live_.end()) forget(found);
      track(moved, size, heap);
    }
    return moved;
  }
  void* moved = allocateOn(heap, flags, allocationSize(size));
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(size, found->second.size));
  release(block, heap);
  track(moved, size, heap);
  return moved;
}

// The host's own C runtime serves the module: both are msvcrt, one heap.
void* __cdecl AllocationHooks::hookedMalloc(std::size_t size) {
  if (insideHook) return runtimeHeap.malloc(size);
  const HookScope scope;
  AllocationHooks& hooks = ActiveHooks<AllocationHooks>::serving();
  if (hooks.nextAttemptFails()) return nullptr;
  void* block = runtimeHeap.malloc(hooks.allocationSize(size));
  if (block) hooks.track(block, size, nullptr);
  return block;
}

void* __cdecl AllocationHooks::hookedCalloc(std::size_t count,
                                            std::size_t size) {
  if (insideHook) return runtimeHeap.calloc(count, size);
  const HookScope scope;
  AllocationHooks& hooks = ActiveHooks<AllocationHooks>::serving();
  if (hooks.nextAttemptFails()) return nullptr;
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
    return nullptr;  // the product does not fit: the runtime refuses it too
  }
  const std::size_t total = count * size;
  void* block = runtimeHeap.calloc(hooks.allocationSize(total), 1);
  if (block) hooks.track(block, total, nullptr);
  return block;
}

void* __cdecl AllocationHooks::hookedRealloc(void* block, std::size_t size) {
  if (insideHook) return runtimeHeap.realloc(block, size);
  if (!block) return hookedMalloc(size);
  if (size == 0) {
    hookedFree(block);
    return nullptr;
  }
  const HookScope scope;
  AllocationHooks& hooks = ActiveHooks<AllocationHooks>::serving();
  if (hooks.nextAttemptFails()) return nullptr;
  return hooks.moveBlock(block, size, nullptr, 0);
}

void __cdecl AllocationHooks::hookedFree(void* block) {
  if (insideHook) return runtimeHeap.free(block);
  if (!block) return;
  const HookScope scope;
  ActiveHooks<AllocationHooks>::serving().release(block, nullptr);
}

LPVOID WINAPI AllocationHooks::hookedHeapAlloc(HANDLE heap, DWORD flags,
                                               SIZE_T size) {
  if (insideHook) return systemHeap.alloc(heap, flags, size);
  const HookScope scope;
  AllocationHooks& hooks = ActiveHooks<AllocationHooks>::serving();
  if (hooks.nextAttemptFails()) return nullptr;
  void* block = systemHeap.alloc(heap, flags, hooks.allocationSize(size));
  if (block) hooks.track(block, size, heap);
  return block;
}

LPVOID WINAPI AllocationHooks::hookedHeapReAlloc(HANDLE heap, DWORD flags,
                                                 LPVOID block, SIZE_T size) {
  if (insideHook) return systemHeap.reAlloc(heap, flags, block, size);
  const HookScope scope;
  AllocationHooks& hooks = ActiveHooks<AllocationHooks>::serving();
  if (hooks.nextAttemptFails()) return nullptr;
  return hooks.moveBlock(block, size, heap, flags);
}

BOOL WINAPI AllocationHooks::hookedHeapFree(HANDLE heap, DWORD flags,
                                            LPVOID block) {
  if (insideHook) return systemHeap.free(heap, flags, block);
  if (!block) return TRUE;
  const HookScope scope;
  ActiveHooks<AllocationHooks>::serving().release(block, heap);
  return TRUE;
}

BOOL WINAPI AllocationHooks::hookedHeapDestroy(HANDLE heap) {
  if (insideHook) return systemHeap.destroy(heap);
  const HookScope scope;
  ActiveHooks<AllocationHooks>::serving().forgetHeap(heap);
  return systemHeap.destroy(heap);
}

}  // namespace pxhost
