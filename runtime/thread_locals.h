#pragma once
// The module's own emulated thread-local storage, linked in place of the
// runtime's. This toolchain keeps every thread_local object, the C++
// runtime's per-thread exception state among them, in blocks reached
// through one Windows TLS slot. The runtime's version takes that slot on
// first use and never gives it back, so a host that loads and unloads the
// module a thousand times runs out of slots and the process ends; and it
// makes each object on its first use, ending the process when memory has
// run out by then, which is when the module raises. This one keeps all of a
// thread's objects in one block, made once as the thread first enters the
// module, and gives it back when the thread ends, and every block and the
// slot when the module is unloaded.
//
// The failure guard (base/) makes the block and the load entry point
// (plugin/) gives the blocks back; defined by thread_locals.cpp in the DLL
// and by runtime_thread_locals.cpp in the library the hosts link, which
// keep the runtime's.

namespace pxps {

// Makes the calling thread's block unless it has one: whether it has one
// now. Once it has, no thread-local object of the module needs memory on
// this thread again. Never ends the process.
bool makeThisThreadsLocals() noexcept;

// The calling thread's block, as it ends.
void releaseThisThreadsLocals() noexcept;

// Every thread's block and the slot, as the module is unloaded. Nothing of
// the module may run on any thread afterwards.
void releaseAllThreadLocals() noexcept;

}  // namespace pxps
