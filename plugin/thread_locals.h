#pragma once
// The module's own emulated thread-local storage, linked in place of the
// runtime's. This toolchain keeps every thread_local object, the C++
// runtime's per-thread exception state among them, in blocks reached
// through one Windows TLS slot. The runtime's version takes that slot on
// first use and never gives it back, so a host that loads and unloads the
// module a thousand times runs out of slots and the process ends. This one
// gives back a thread's blocks when the thread ends, and every block and
// the slot when the module is unloaded.

namespace pxps {

// The calling thread's blocks, as it ends.
void releaseThisThreadsLocals() noexcept;

// Every thread's blocks and the slot, as the module is unloaded. Nothing of
// the module may run on any thread afterwards.
void releaseAllThreadLocals() noexcept;

}  // namespace pxps
