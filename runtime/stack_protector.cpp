// The stack protector's guard and its failure, for the shipped DLL, in
// place of the compiler's libssp. libssp's guard is set from
// CryptGenRandom as the module loads, which loads a cryptographic provider
// under the loader lock, and its failure writes to a console the installer
// does not have; linked as a DLL it is libssp-0.dll, which Windows does not
// keep among its KnownDLLs and so may be planted beside the installer.
//
// The guard is made as Microsoft's compilers make their security cookie,
// from values that differ between processes and loads (the time, the
// process and thread, the performance counter and, with ASLR, a stack
// address), none of which needs another DLL.

#include <windows.h>

#include <cstdint>

extern "C" {

// Read by every protected function's prologue and epilogue; compilers for
// this target know it by this name.
std::uintptr_t __stack_chk_guard = 0;

// Called by a protected function whose frame was overwritten: the process
// ends at once, running nothing more of the module, as a failed security
// cookie check ends it on Windows (fast fail where the processor and
// Windows offer it).
[[noreturn]] void __stack_chk_fail() {
  if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE)) {
    asm volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
  }
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_unreachable();
}
}

namespace {

// Runs as the module loads, before any of its protected functions; itself
// unprotected, since it changes the guard its own frame would be checked
// against, and never inlined, since the whole-module optimisation would
// otherwise merge it into one protected function with the module's other
// constructors.
[[gnu::constructor, gnu::no_stack_protector, gnu::noinline]] void
makeStackGuard() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  std::uintptr_t guard = now.dwLowDateTime ^ now.dwHighDateTime;
  guard ^= GetCurrentProcessId() ^ GetCurrentThreadId() ^ GetTickCount();
  guard ^= counter.LowPart ^ static_cast<std::uintptr_t>(counter.HighPart);
  guard ^= reinterpret_cast<std::uintptr_t>(&guard);
  // Zero is the guard before this runs, which anyone can know.
  __stack_chk_guard = guard ? guard : 0xBB40E64E;
}

}  // namespace
