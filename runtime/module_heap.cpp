// The shipped DLL's operator new and delete, on a heap of the module's own
// that the unload destroys whole. A host may end a thread by ExitThread
// from inside one of the module's host calls (or leave its frames by
// longjmp): those frames never run again, and the blocks they held, which
// nothing else would free, go with the heap. The heap is the
// system's, reached through the module's imports, so a host that watches
// them sees and may fail every allocation.

#include "runtime/module_heap.h"

#include <windows.h>

#include <cstddef>
#include <new>

namespace {

// Made as the module loads, before any of its code can allocate; null when
// the system had no memory for it, and then every allocation fails.
HANDLE moduleHeap = nullptr;

[[gnu::constructor]] void makeModuleHeap() {
  moduleHeap = HeapCreate(0, 0, 0);  // growable, serialised
}

void* allocate(std::size_t size) noexcept {
  if (!moduleHeap) return nullptr;
  return HeapAlloc(moduleHeap, 0, size ? size : 1);
}

void release(void* block) noexcept {
  if (block && moduleHeap) HeapFree(moduleHeap, 0, block);
}

}  // namespace

namespace pxps {

void destroyModuleHeap() noexcept {
  if (moduleHeap) HeapDestroy(moduleHeap);
  moduleHeap = nullptr;
}

}  // namespace pxps

// The module sets no new-handler, so a refused allocation raises at once,
// as the runtime's own operator new would.
void* operator new(std::size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  release(block);
}
