#include "runtime/thread_locals.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// What the compiler emits for each thread_local object and hands to
// __emutls_get_address: the object's size and alignment, an index that
// this side assigns on first use, and the initial bytes (none: zeros).
struct ObjectControl {
  std::uintptr_t size;
  std::uintptr_t align;
  std::atomic<std::uintptr_t> index;  // from 1; 0 until first used
  const void* initialBytes;
};
static_assert(offsetof(ObjectControl, align) == sizeof(void*));
static_assert(offsetof(ObjectControl, index) == 2 * sizeof(void*));
static_assert(offsetof(ObjectControl, initialBytes) == 3 * sizeof(void*));
static_assert(sizeof(ObjectControl) == 4 * sizeof(void*));

// Room for every thread-local object of the module in each thread's block:
// the runtime's exception state (two words) and what the module may add.
// An object that does not fit ends the process at its first use, which
// every test would show at once.
constexpr std::size_t kObjectBytes = 64;
constexpr std::uintptr_t kMostObjects = 32;  // one bit each in `initialised`
constexpr std::size_t kMostAlignment = 8;    // what malloc guarantees

// One thread's objects, on the list of every thread that entered the
// module, so that the unload finds those still running.
struct ThreadObjects {
  ThreadObjects* next;
  ThreadObjects* previous;
  std::uint32_t initialised;  // bit n - 1: object n holds its initial bytes
  alignas(kMostAlignment) unsigned char objects[kObjectBytes];
};

constexpr DWORD kNoSlot = TLS_OUT_OF_INDEXES;
std::atomic<DWORD> slot{kNoSlot};

// Guards the list and the objects' places. Held for a few instructions, at
// an object's first use in the process and at a thread's first entry and
// its end.
std::atomic_flag busy = ATOMIC_FLAG_INIT;
ThreadObjects* everyThread = nullptr;
std::uintptr_t indicesAssigned = 0;
std::size_t bytesAssigned = 0;
std::size_t placeOf[kMostObjects];  // by index less one, into `objects`

class ListLock {
 public:
  ListLock() {
    while (busy.test_and_set(std::memory_order_acquire)) Sleep(0);
  }
  ~ListLock() { busy.clear(std::memory_order_release); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
};

// An object the block has no room for, or one used on a thread that has no
// block; there is nothing to hand back to the compiled code.
[[noreturn]] void outOfResources() { std::abort(); }

// Each object has one place in every thread's block, given at its first use
// in the process; its index is published after its place.
std::uintptr_t indexOf(ObjectControl& control) {
  std::uintptr_t index = control.index.load(std::memory_order_acquire);
  if (index != 0) return index;
  const ListLock lock;
  index = control.index.load(std::memory_order_relaxed);
  if (index == 0) {
    const std::size_t align = control.align ? control.align : 1;
    const std::size_t place = (bytesAssigned + align - 1) & ~(align - 1);
    if (indicesAssigned == kMostObjects || align > kMostAlignment ||
        control.size > kObjectBytes || place > kObjectBytes - control.size) {
      outOfResources();
    }
    placeOf[indicesAssigned] = place;
    bytesAssigned = place + control.size;
    index = ++indicesAssigned;
    control.index.store(index, std::memory_order_release);
  }
  return index;
}

// The slot, taken on first use; kNoSlot when the process has none left.
DWORD theSlot() {
  DWORD current = slot.load(std::memory_order_acquire);
  if (current != kNoSlot) return current;
  const DWORD made = TlsAlloc();
  if (made == kNoSlot) return kNoSlot;
  if (slot.compare_exchange_strong(current, made)) return made;
  TlsFree(made);  // another thread made one first
  return current;
}

// This thread's block in the slot, if it has one. TlsGetValue clears the
// thread's last error, which the code that raised or caught may still mean
// to read.
ThreadObjects* foundObjects(DWORD slot) {
  const DWORD lastError = GetLastError();
  void* objects = TlsGetValue(slot);
  SetLastError(lastError);
  return static_cast<ThreadObjects*>(objects);
}

ThreadObjects* newThreadObjects(DWORD slot) {
  auto* made = static_cast<ThreadObjects*>(std::malloc(sizeof(ThreadObjects)));
  if (!made) return nullptr;
  std::memset(made, 0, sizeof(ThreadObjects));
  {
    const ListLock lock;
    made->next = everyThread;
    if (everyThread) everyThread->previous = made;
    everyThread = made;
  }
  TlsSetValue(slot, made);
  return made;
}

// Made if need be; null when no slot or no memory could be had.
ThreadObjects* foundOrMadeObjects() {
  const DWORD current = theSlot();
  if (current == kNoSlot) return nullptr;
  ThreadObjects* objects = foundObjects(current);
  return objects ? objects : newThreadObjects(current);
}

}  // namespace

extern "C" void* __emutls_get_address(ObjectControl* control) {
  const std::uintptr_t index = indexOf(*control);
  ThreadObjects* objects = foundOrMadeObjects();
  // Every entry routine makes the block before anything else
  // (base/failure_guard.h), so only memory run out outside them gets here.
  if (!objects) outOfResources();
  void* object = objects->objects + placeOf[index - 1];
  const std::uint32_t bit = std::uint32_t{1} << (index - 1);
  if (!(objects->initialised & bit)) {
    if (control->initialBytes) {
      std::memcpy(object, control->initialBytes, control->size);
    }
    objects->initialised |= bit;
  }
  return object;
}

namespace pxps {

bool makeThisThreadsLocals() noexcept {
  return foundOrMadeObjects() != nullptr;
}

void releaseThisThreadsLocals() noexcept {
  const DWORD current = slot.load(std::memory_order_acquire);
  if (current == kNoSlot) return;
  ThreadObjects* objects = foundObjects(current);
  if (!objects) return;
  {
    const ListLock lock;
    if (objects->next) objects->next->previous = objects->previous;
    (objects->previous ? objects->previous->next : everyThread) = objects->next;
  }
  TlsSetValue(current, nullptr);
  std::free(objects);
}

void releaseAllThreadLocals() noexcept {
  const ListLock lock;
  while (everyThread) {
    ThreadObjects* objects = everyThread;
    everyThread = objects->next;
    std::free(objects);
  }
  const DWORD current = slot.exchange(kNoSlot);
  if (current != kNoSlot) TlsFree(current);
}

}  // namespace pxps
