#include "plugin/thread_locals.h"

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

// One thread's objects, by index less one, on the list of every thread
// that used any, so that the unload finds those still running.
struct ThreadObjects {
  ThreadObjects* next;
  ThreadObjects* previous;
  std::uintptr_t capacity;
  void* objects[1];  // capacity entries; null until that object is used
};

constexpr DWORD kNoSlot = TLS_OUT_OF_INDEXES;
std::atomic<DWORD> slot{kNoSlot};

// Guards the list and the index count. Held for a few instructions or one
// allocation, at a thread's first use of an object and at its end.
std::atomic_flag busy = ATOMIC_FLAG_INIT;
ThreadObjects* everyThread = nullptr;
std::uintptr_t indicesAssigned = 0;

class ListLock {
 public:
  ListLock() {
    while (busy.test_and_set(std::memory_order_acquire)) Sleep(0);
  }
  ~ListLock() { busy.clear(std::memory_order_release); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
};

// The runtime's version ends the process when it can have no slot or no
// memory for an object; there is nothing else to hand back either.
[[noreturn]] void outOfResources() { std::abort(); }

DWORD theSlot() {
  DWORD current = slot.load(std::memory_order_acquire);
  if (current != kNoSlot) return current;
  const DWORD made = TlsAlloc();
  if (made == kNoSlot) outOfResources();
  if (slot.compare_exchange_strong(current, made)) return made;
  TlsFree(made);  // another thread made one first
  return current;
}

std::uintptr_t indexOf(ObjectControl& control) {
  std::uintptr_t index = control.index.load(std::memory_order_acquire);
  if (index != 0) return index;
  const ListLock lock;
  index = control.index.load(std::memory_order_relaxed);
  if (index == 0) {
    index = ++indicesAssigned;
    control.index.store(index, std::memory_order_release);
  }
  return index;
}

// TlsGetValue clears the thread's last error, which the code that raised
// or caught may still mean to read.
ThreadObjects* thisThreadsObjects(DWORD slot) {
  const DWORD lastError = GetLastError();
  void* objects = TlsGetValue(slot);
  SetLastError(lastError);
  return static_cast<ThreadObjects*>(objects);
}

std::size_t bytesFor(std::uintptr_t capacity) {
  return offsetof(ThreadObjects, objects) + capacity * sizeof(void*);
}

// Makes room in the thread's table for every index assigned so far. The
// table may move: its neighbours on the list are pointed at it afresh.
ThreadObjects* withRoomForAll(ThreadObjects* table, DWORD slot) {
  const ListLock lock;
  const std::uintptr_t oldCapacity = table ? table->capacity : 0;
  const std::uintptr_t capacity = indicesAssigned;
  auto* grown =
      static_cast<ThreadObjects*>(std::realloc(table, bytesFor(capacity)));
  if (!grown) outOfResources();
  std::memset(grown->objects + oldCapacity, 0,
              (capacity - oldCapacity) * sizeof(void*));
  grown->capacity = capacity;
  if (!table) {
    grown->previous = nullptr;
    grown->next = everyThread;
    if (everyThread) everyThread->previous = grown;
    everyThread = grown;
  } else {
    if (grown->next) grown->next->previous = grown;
    (grown->previous ? grown->previous->next : everyThread) = grown;
  }
  TlsSetValue(slot, grown);
  return grown;
}

// The object at its alignment inside one allocation, whose start is kept
// in the word before the object.
void* newObject(const ObjectControl& control) {
  const std::uintptr_t align =
      control.align > sizeof(void*) ? control.align : sizeof(void*);
  void* start = std::malloc(control.size + align - 1 + sizeof(void*));
  if (!start) outOfResources();
  const std::uintptr_t first =
      reinterpret_cast<std::uintptr_t>(start) + sizeof(void*);
  void** object = reinterpret_cast<void**>((first + align - 1) & ~(align - 1));
  object[-1] = start;
  if (control.initialBytes) {
    std::memcpy(object, control.initialBytes, control.size);
  } else {
    std::memset(object, 0, control.size);
  }
  return object;
}

void freeTable(ThreadObjects* table) {
  for (std::uintptr_t i = 0; i < table->capacity; ++i) {
    if (table->objects[i])
      std::free(static_cast<void**>(table->objects[i])[-1]);
  }
  std::free(table);
}

}  // namespace

extern "C" void* __emutls_get_address(ObjectControl* control) {
  const std::uintptr_t index = indexOf(*control);
  const DWORD slot = theSlot();
  ThreadObjects* table = thisThreadsObjects(slot);
  if (!table || table->capacity < index) table = withRoomForAll(table, slot);
  void*& object = table->objects[index - 1];
  if (!object) object = newObject(*control);
  return object;
}

namespace pxps {

void releaseThisThreadsLocals() noexcept {
  const DWORD current = slot.load(std::memory_order_acquire);
  if (current == kNoSlot) return;
  ThreadObjects* table = thisThreadsObjects(current);
  if (!table) return;
  {
    const ListLock lock;
    if (table->next) table->next->previous = table->previous;
    (table->previous ? table->previous->next : everyThread) = table->next;
  }
  TlsSetValue(current, nullptr);
  freeTable(table);
}

void releaseAllThreadLocals() noexcept {
  const ListLock lock;
  while (everyThread) {
    ThreadObjects* table = everyThread;
    everyThread = table->next;
    freeTable(table);
  }
  const DWORD current = slot.exchange(kNoSlot);
  if (current != kNoSlot) TlsFree(current);
}

}  // namespace pxps
