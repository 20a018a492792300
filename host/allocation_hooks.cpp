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
  // Taken from the runtime itself before any slot changes: a slot may
  // already lead here, and the redirections below allocate.
  if (const HMODULE runtime = GetModuleHandleA(runtimeDll)) {
    const auto real = [runtime](const char* name, auto fallback) {
      const auto found = procAddress<decltype(fallback)>(runtime, name);
      return found ? found : fallback;
    };
    runtimeHeap.malloc = real("malloc", runtimeHeap.malloc);
    runtimeHeap.calloc = real("calloc", runtimeHeap.calloc);
    runtimeHeap.realloc = real("realloc", runtimeHeap.realloc);
    runtimeHeap.free = real("free", runtimeHeap.free);
  }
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
}

// Straight to the runtime: nothing the module does reaches these blocks.
AllocationHooks::~AllocationHooks() {
  for (void* block : heldBack_) runtimeHeap.free(block);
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

void AllocationHooks::track(void* block, std::size_t size) {
  live_[block] = Block{size, guards_};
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
void AllocationHooks::release(void* block) {
  const auto found = live_.find(block);
  if (found == live_.end()) {
    if (heldBackSet_.count(block) != 0) {
      ++doubleFrees_;
      return;
    }
    return runtimeHeap.free(block);
  }
  verifyGuard(block, found->second);
  const std::size_t size = found->second.size;
  forget(found);
  if (!poison_) return runtimeHeap.free(block);
  holdBack(block, size);
}

void AllocationHooks::holdBack(void* block, std::size_t size) {
  std::memset(block, kPoisonByte, size);
  heldBack_.push_back(block);
  heldBackSet_.insert(block);
  if (heldBack_.size() > kHeldBackBlocks) {
    heldBackSet_.erase(heldBack_.front());
    runtimeHeap.free(heldBack_.front());
    heldBack_.pop_front();
  }
}

// With poisoning, every resize moves the block, so that a pointer kept
// across it finds the poison too.
void* AllocationHooks::moveBlock(void* block, std::size_t size) {
  const auto found = live_.find(block);
  if (!poison_ || found == live_.end()) {
    // The old guard is checked while it is still there to be read.
    if (found != live_.end()) verifyGuard(block, found->second);
    void* moved = runtimeHeap.realloc(block, allocationSize(size));
    if (moved) {
      if (found != live_.end()) forget(found);
      track(moved, size);
    }
    return moved;
  }
  void* moved = runtimeHeap.malloc(allocationSize(size));
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(size, found->second.size));
  release(block);
  track(moved, size);
  return moved;
}

// The host's own C runtime serves the module: both are msvcrt, one heap.
void* __cdecl AllocationHooks::hookedMalloc(std::size_t size) {
  if (insideHook) return runtimeHeap.malloc(size);
  const HookScope scope;
  AllocationHooks& hooks = ActiveHooks<AllocationHooks>::serving();
  if (hooks.nextAttemptFails()) return nullptr;
  void* block = runtimeHeap.malloc(hooks.allocationSize(size));
  if (block) hooks.track(block, size);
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
  if (block) hooks.track(block, total);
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
  return hooks.moveBlock(block, size);
}

void __cdecl AllocationHooks::hookedFree(void* block) {
  if (insideHook) return runtimeHeap.free(block);
  if (!block) return;
  const HookScope scope;
  ActiveHooks<AllocationHooks>::serving().release(block);
}

}  // namespace pxhost
