#include "host/allocation_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pxhost {
namespace {

AllocationHooks* activeHooks = nullptr;

constexpr std::size_t kGuardSize = 16;
constexpr unsigned char kGuardByte = 0xFD;

// The runtime's own functions, reached past any redirected import: the
// watched module may be this very program.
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
  activeHooks = this;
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
  const auto original = [this](std::size_t index, auto fallback) {
    return redirects_[index]->active()
               ? redirects_[index]->originalAs<decltype(fallback)>()
               : fallback;
  };
  runtimeHeap.malloc = original(0, runtimeHeap.malloc);
  runtimeHeap.calloc = original(1, runtimeHeap.calloc);
  runtimeHeap.realloc = original(2, runtimeHeap.realloc);
  runtimeHeap.free = original(3, runtimeHeap.free);
}

AllocationHooks::~AllocationHooks() {
  redirects_.clear();
  activeHooks = nullptr;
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
  if (activeHooks->nextAttemptFails()) return nullptr;
  void* block = runtimeHeap.malloc(activeHooks->allocationSize(size));
  if (block) activeHooks->track(block, size);
  return block;
}

void* __cdecl AllocationHooks::hookedCalloc(std::size_t count,
                                            std::size_t size) {
  if (insideHook) return runtimeHeap.calloc(count, size);
  const HookScope scope;
  if (activeHooks->nextAttemptFails()) return nullptr;
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
    return nullptr;  // the product does not fit: the runtime refuses it too
  }
  const std::size_t total = count * size;
  void* block = runtimeHeap.calloc(activeHooks->allocationSize(total), 1);
  if (block) activeHooks->track(block, total);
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
  if (activeHooks->nextAttemptFails()) return nullptr;
  AllocationHooks& hooks = *activeHooks;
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
  activeHooks->untrack(block);
  runtimeHeap.free(block);
}

}  // namespace pxhost
