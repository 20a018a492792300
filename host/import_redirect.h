#pragma once
// Redirects one import of a loaded module by rewriting its import address
// table: the module under test stays byte for byte as shipped, while the
// host sees (and may fail) its calls to the system.

#include <windows.h>

#include <string>
#include <vector>

namespace pxhost {

// The import address table slot through which module calls
// dllName!functionName, or null when the module does not import it.
void** findImportSlot(HMODULE module, const char* dllName,
                      const char* functionName);

// The names of the functions module imports by name from dllName.
std::vector<std::string> importedNames(HMODULE module, const char* dllName);

// Points one import at a replacement for as long as it lives; the original
// address is kept for pass-through and put back on destruction. An import
// that leads to the replacement already is refused with std::logic_error:
// one watcher of a kind per module.
class ImportRedirect {
 public:
  ImportRedirect(HMODULE module, const char* dllName, const char* functionName,
                 void* replacement);
  ~ImportRedirect();
  ImportRedirect(const ImportRedirect&) = delete;
  ImportRedirect& operator=(const ImportRedirect&) = delete;

  bool active() const { return slot_ != nullptr; }

  template <class Function>
  Function originalAs() const {
    return reinterpret_cast<Function>(original_);
  }

 private:
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

}  // namespace pxhost
