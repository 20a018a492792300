#pragma once
// The heap that the shipped DLL's operator new serves from
// (module_heap.cpp); the programs that host or test the module's code keep
// the runtime's.

namespace pxps {

// Frees every block of the module's heap at once, as the module is
// unloaded: nothing of the module may run on any thread afterwards.
void destroyModuleHeap() noexcept;

}  // namespace pxps
