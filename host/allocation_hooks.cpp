#include "host/allocation_hooks.h"

#include <cstdlib>

namespace pxhost {
namespace {

AllocationHooks* activeHooks = nullptr;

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
}

AllocationHooks::~AllocationHooks() {
  redirects_.clear();
  activeHooks = nullptr;
}

void AllocationHooks::resetCounters() {
  attempts_ = failures_ = 0;
  peakBytes_ = liveBytes_;
}

bool AllocationHooks::nextAttemptFails() {
  ++attempts_;
  const bool fails =
      failFirst_ != 0 && attempts_ >= failFirst_ && attempts_ <= failLast_;
  if (fails) ++failures_;
  return fails;
}

void AllocationHooks::track(void* block, std::size_t size) {
  live_[block] = size;
  liveBytes_ += size;
  if (liveBytes_ > peakBytes_) peakBytes_ = liveBytes_;
}

std::optional<std::size_t> AllocationHooks::blockSize(const void* block) const {
  const auto found = live_.find(const_cast<void*>(block));
  if (found == live_.end()) return std::nullopt;
  return found->second;
}

void AllocationHooks::untrack(void* block) {
  // Blocks from before the hooks (the runtime's start-up) are not counted.
  const auto found = live_.find(block);
  if (found == live_.end()) return;
  liveBytes_ -= found->second;
  live_.erase(found);
}

// The host's own C runtime serves the module: both are msvcrt, one heap.
void* __cdecl AllocationHooks::hookedMalloc(std::size_t size) {
  if (activeHooks->nextAttemptFails()) return nullptr;
  void* block = std::malloc(size);
  if (block) activeHooks->track(block, size);
  return block;
}

void* __cdecl AllocationHooks::hookedCalloc(std::size_t count,
                                            std::size_t size) {
  if (activeHooks->nextAttemptFails()) return nullptr;
  void* block = std::calloc(count, size);
  if (block) activeHooks->track(block, count * size);
  return block;
}

void* __cdecl AllocationHooks::hookedRealloc(void* block, std::size_t size) {
  if (!block) return hookedMalloc(size);
  if (size == 0) {
    hookedFree(block);
    return nullptr;
  }
  if (activeHooks->nextAttemptFails()) return nullptr;
  // Taken off the books before the call, so that the old address is not
  // looked at once it may be gone; booked again if the block stayed.
  const auto oldSize = activeHooks->blockSize(block);
  activeHooks->untrack(block);
  void* moved = std::realloc(block, size);
  if (moved) {
    activeHooks->track(moved, size);
  } else if (oldSize) {
    activeHooks->track(block, *oldSize);
  }
  return moved;
}

void __cdecl AllocationHooks::hookedFree(void* block) {
  if (!block) return;
  activeHooks->untrack(block);
  std::free(block);
}

}  // namespace pxhost
