#include "host/import_redirect.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "host/pe_image.h"

namespace pxhost {
namespace {

void writeSlot(void** slot, void* value) {
  DWORD oldProtection = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection);
  *slot = value;
  VirtualProtect(slot, sizeof *slot, oldProtection, &oldProtection);
}

// Shows visit the name of each function module imports by name from
// dllName, until it returns true; gives back that import's slot, or null.
template <class Visit>
void** findImport(HMODULE module, const char* dllName, Visit visit) {
  if (!module) return nullptr;
  const IMAGE_DATA_DIRECTORY& imports =
      dataDirectoryOf(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (imports.VirtualAddress == 0) return nullptr;

  for (auto* descriptor =
           atRva<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    if (_stricmp(atRva<char>(module, descriptor->Name), dllName) != 0) continue;
    // The name table; without one the bound table still holds the names.
    const DWORD namesRva = descriptor->OriginalFirstThunk
                               ? descriptor->OriginalFirstThunk
                               : descriptor->FirstThunk;
    auto* names = atRva<IMAGE_THUNK_DATA>(module, namesRva);
    auto* slots = atRva<void*>(module, descriptor->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          atRva<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData);
      if (visit(reinterpret_cast<const char*>(byName->Name))) return slots;
    }
  }
  return nullptr;
}

}  // namespace

void** findImportSlot(HMODULE module, const char* dllName,
                      const char* functionName) {
  return findImport(module, dllName, [functionName](const char* name) {
    return std::strcmp(name, functionName) == 0;
  });
}

std::vector<std::string> importedNames(HMODULE module, const char* dllName) {
  std::vector<std::string> names;
  findImport(module, dllName, [&names](const char* name) {
    names.push_back(name);
    return false;
  });
  return names;
}

ImportRedirect::ImportRedirect(HMODULE module, const char* dllName,
                               const char* functionName, void* replacement)
    : slot_(findImportSlot(module, dllName, functionName)) {
  if (!slot_) return;
  // A second redirection of one slot to one replacement would pass every
  // call through to that replacement again, for ever.
  if (*slot_ == replacement) {
    throw std::logic_error(std::string(functionName) +
                           " of this module is redirected already");
  }
  original_ = *slot_;
  writeSlot(slot_, replacement);
}

ImportRedirect::~ImportRedirect() {
  if (slot_) writeSlot(slot_, original_);
}

}  // namespace pxhost
