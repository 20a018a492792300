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

// Blocks from before the hooks (the runtime's start-up) are not counted.
void AllocationHooks::untrack(void* block) {
  const auto found = live_.find(block);
  if (found == live_.end()) return;
  verifyGuard(block, found->second);
  forget(found);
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
  // The old guard is checked while it is still there to be read.
  const auto found = hooks.live_.find(block);
  const bool tracked = found != hooks.live_.end();
  if (tracked) hooks.verifyGuard(block, found->second);
  void* moved = runtimeHeap.realloc(block, hooks.allocationSize(size));
  if (moved) {
    if (tracked) hooks.forget(found);
    hooks.track(moved, size);
  }
  return moved;
}

void __cdecl AllocationHooks::hookedFree(void* block) {
  if (insideHook) return runtimeHeap.free(block);
  if (!block) return;
  const HookScope scope;
  ActiveHooks<AllocationHooks>::serving().untrack(block);
  runtimeHeap.free(block);
}

}  // namespace pxhost
