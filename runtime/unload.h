#pragma once
// What the runtime's parts hold for a shipped DLL, given back as it is
// unloaded. A host may unload a DLL and load it again as often as it likes,
// so the unload gives back all that the runtime took; when the process
// ends instead, the system reclaims everything and none of this is called.

namespace pxps {

// Every thread's block and the TLS slot, the module's heap with every block
// still in it, and the C++ runtime's emergency exception pool. Called last
// in the load entry point's unload: nothing of the module may run on any
// thread afterwards.
void releaseRuntimeAtUnload() noexcept;

}  // namespace pxps
