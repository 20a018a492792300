// The heap seam sees every block the shipped DLL can obtain: whatever
// allocator it imports is redirected, and it imports none that the seam
// does not know.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "host/allocation_hooks.h"
#include "host/import_redirect.h"
#include "tests/fixtures/watched_plugin.h"

namespace {

// The C runtime's functions that hand out memory the caller owns.
const char* const kRuntimeAllocators[] = {
    "malloc",          "calloc",
    "realloc",         "free",
    "_strdup",         "strdup",
    "_wcsdup",         "_mbsdup",
    "_aligned_malloc", "_aligned_realloc",
    "_aligned_free",   "_aligned_offset_malloc",
    "_expand",         "_recalloc",
    "_getcwd",         "_getdcwd",
    "_fullpath",       "_tempnam",
    "_wfullpath",      "_wgetcwd",
    "??2@YAPAXI@Z",    "??_U@YAPAXI@Z"};

// The system's heap functions, which the module's own heap is served by.
const char* const kSystemAllocators[] = {"HeapAlloc", "HeapReAlloc", "HeapFree",
                                         "HeapDestroy"};

// Other allocators of the system and of other runtimes: none may be
// imported.
const std::pair<const char*, const char*> kForeignAllocators[] = {
    {"kernel32.dll", "LocalAlloc"},
    {"kernel32.dll", "GlobalAlloc"},
    {"kernel32.dll", "VirtualAlloc"},
    {"ucrtbase.dll", "malloc"},
    {"api-ms-win-crt-heap-l1-1-0.dll", "malloc"},
    {"msvcr100.dll", "malloc"},
    {"msvcr120.dll", "malloc"}};

TEST(AllocationSeam, CoversEveryAllocatorTheDllImports) {
  pxtest::WatchedPlugin watched;
  const HMODULE module = watched.plugin.module();
  const HMODULE runtime = GetModuleHandleA("msvcrt.dll");
  ASSERT_NE(runtime, nullptr);
  ASSERT_NE(pxhost::findImportSlot(module, "msvcrt.dll", "malloc"), nullptr);
  for (const char* name : kRuntimeAllocators) {
    void** slot = pxhost::findImportSlot(module, "msvcrt.dll", name);
    if (!slot) continue;
    EXPECT_NE(*slot, reinterpret_cast<void*>(GetProcAddress(runtime, name)))
        << name << " is imported but not watched";
  }
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(pxhost::findImportSlot(module, "kernel32.dll", "HeapAlloc"),
            nullptr);
  for (const char* name : kSystemAllocators) {
    void** slot = pxhost::findImportSlot(module, "kernel32.dll", name);
    if (!slot) continue;
    EXPECT_NE(*slot, reinterpret_cast<void*>(GetProcAddress(kernel, name)))
        << name << " is imported but not watched";
  }
  for (const auto& [dll, name] : kForeignAllocators) {
    EXPECT_EQ(pxhost::findImportSlot(module, dll, name), nullptr)
        << dll << "!" << name;
  }
}

// The instrument itself: a write one byte past a block is seen, when the
// block is freed and while it lives. Shown on this program's own heap.
TEST(AllocationSeam, GuardBytesSeeAWritePastABlock) {
  pxhost::AllocationHooks heap(GetModuleHandleA(nullptr));
  heap.enableGuards();
  char* volatile freed = static_cast<char*>(std::malloc(8));
  char* volatile kept = static_cast<char*>(std::malloc(24));
  ASSERT_EQ(heap.blockSize(kept), 24u);
  freed[8] = 'x';
  std::free(freed);
  EXPECT_EQ(heap.guardViolations(), 1u);
  kept[24] = 'x';
  EXPECT_EQ(heap.guardViolations(), 2u);
  kept[24] = static_cast<char>(0xFD);
  std::free(kept);
}

}  // namespace
