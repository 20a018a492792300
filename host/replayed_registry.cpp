#include "host/replayed_registry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>

#include "host/machine_file.h"

namespace pxhost {
namespace {

constexpr REGSAM kWritingAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                  KEY_CREATE_LINK | DELETE | WRITE_DAC |
                                  WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The names of a relative path; doubled and trailing backslashes name
// nothing, as the registry has it.
void appendNames(const std::wstring& path, std::vector<std::wstring>& names) {
  std::wstringstream stream(path);
  std::wstring name;
  while (std::getline(stream, name, L'\\')) {
    if (!name.empty()) names.push_back(name);
  }
}

}  // namespace

bool ReplayedRegistry::resolve(HKEY handle, const MachineKey*& key,
                               const OpenKey*& opening) const {
  opening = nullptr;
  key = machine_.root(handle);
  if (key) return true;
  const auto found = open_.find(handle);
  if (found == open_.end()) return false;
  opening = found->second.get();
  key = opening->key;
  return true;
}

LONG ReplayedRegistry::openKey(HKEY parent, LPCWSTR subKey, REGSAM access,
                               PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  const MachineKey* parentKey = nullptr;
  const OpenKey* parentOpening = nullptr;
  if (!resolve(parent, parentKey, parentOpening)) return ERROR_INVALID_HANDLE;
  if (access & kWritingAccess) return ERROR_ACCESS_DENIED;
  const std::wstring path = subKey ? subKey : L"";
  // The empty path under a root is the root itself, the process's own.
  if (path.empty() && !parentOpening) {
    *result = parent;
    return ERROR_SUCCESS;
  }
  if (!path.empty() && path[0] == L'\\') return ERROR_BAD_PATHNAME;

  auto opening = std::make_unique<OpenKey>();
  opening->root = parentOpening ? parentOpening->root : parent;
  if (parentOpening) opening->path = parentOpening->path;
  appendNames(path, opening->path);
  // HKLM itself is read in the process's own view, the 32-bit one.
  opening->view =
      viewOpened(parentOpening ? parentOpening->view : RegistryView::k32Bit,
                 access, windows64_);
  opening->access =
      access & (GENERIC_READ | MAXIMUM_ALLOWED) ? access | KEY_READ : access;

  opening->key = machine_.find(
      *machine_.root(opening->root),
      heldPath(opening->root, opening->path,
               opening->view == RegistryView::k32Bit, windows64_));
  if (!opening->key) return ERROR_FILE_NOT_FOUND;
  const HKEY handle = reinterpret_cast<HKEY>(opening.get());
  open_[handle] = std::move(opening);
  *result = handle;
  return ERROR_SUCCESS;
}

LONG ReplayedRegistry::enumKey(HKEY handle, DWORD index, LPWSTR name,
                               LPDWORD nameSize, LPWSTR className,
                               LPDWORD classSize, PFILETIME lastWrite) {
  const MachineKey* key = nullptr;
  const OpenKey* opening = nullptr;
  if (!resolve(handle, key, opening)) return ERROR_INVALID_HANDLE;
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  if (opening && !(opening->access & KEY_ENUMERATE_SUB_KEYS)) {
    return ERROR_ACCESS_DENIED;
  }
  const MachineKey* subKey = key->subKeyAt(index);
  if (!subKey) return ERROR_NO_MORE_ITEMS;
  const std::wstring& found = subKey->name;
  // Room for the NUL too, or nothing is written and the size stays.
  if (found.size() + 1 > *nameSize) return ERROR_MORE_DATA;
  std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(wchar_t));
  *nameSize = static_cast<DWORD>(found.size());
  if (className && classSize && *classSize) *className = L'\0';
  if (classSize) *classSize = 0;
  if (lastWrite) *lastWrite = FILETIME{};
  return ERROR_SUCCESS;
}

LONG ReplayedRegistry::queryValue(HKEY handle, LPCWSTR valueName, LPDWORD type,
                                  LPBYTE data, LPDWORD dataSize) {
  const MachineKey* key = nullptr;
  const OpenKey* opening = nullptr;
  if (!resolve(handle, key, opening)) return ERROR_INVALID_HANDLE;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  if (opening && !(opening->access & KEY_QUERY_VALUE)) {
    return ERROR_ACCESS_DENIED;
  }
  const MachineValue* value = key->value(valueName ? valueName : L"");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  std::string bytes = value->bytes;
  // A text stored without its NUL is read into a buffer with one, which
  // the size counts; the size asked for without a buffer does not.
  const bool text = value->type == REG_SZ || value->type == REG_EXPAND_SZ ||
                    value->type == REG_MULTI_SZ;
  if (data && text &&
      (bytes.size() < 2 ||
       bytes.compare(bytes.size() - 2, 2, "\0\0", 2) != 0)) {
    bytes.append(2, '\0');
  }
  const DWORD size = static_cast<DWORD>(bytes.size());
  if (data) {
    if (size > *dataSize) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), size);
  }
  if (dataSize) *dataSize = size;
  return ERROR_SUCCESS;
}

LONG ReplayedRegistry::enumValue(HKEY handle, DWORD index, LPWSTR name,
                                 LPDWORD nameSize) {
  const MachineKey* key = nullptr;
  const OpenKey* opening = nullptr;
  if (!resolve(handle, key, opening)) return ERROR_INVALID_HANDLE;
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  if (opening && !(opening->access & KEY_QUERY_VALUE)) {
    return ERROR_ACCESS_DENIED;
  }
  if (index >= key->values.size()) return ERROR_NO_MORE_ITEMS;
  const std::wstring& found =
      std::next(key->values.begin(), index)->second.name;
  if (found.size() + 1 > *nameSize) return ERROR_MORE_DATA;
  std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(wchar_t));
  *nameSize = static_cast<DWORD>(found.size());
  return ERROR_SUCCESS;
}

LONG ReplayedRegistry::closeKey(HKEY handle) {
  if (machine_.root(handle)) return ERROR_SUCCESS;
  return open_.erase(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace pxhost
