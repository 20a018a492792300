// In place of the start-up code's pseudo-relocator, which brings
// mingw-w64's section walk and error printer with it (some 3 KB, and the
// imports of VirtualQuery, VirtualProtect and a stdio). The linker writes a
// pseudo-relocation only for data that the code imports from a DLL without
// saying so (auto-import); the shipped DLLs are linked with auto-import
// off, so a link that would need one fails, and there is never one to
// apply as the module loads.

extern "C" void _pei386_runtime_relocator() {}
