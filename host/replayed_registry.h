#pragma once
// A registry that answers the registry calls a plug-in reads with (the
// wide-character ones), and the enumeration of values pxhost makes, from a
// RegistryMachine, as the registry of a 32-bit or a 64-bit Windows answers a
// 32-bit process: the two views of HKLM\Software (the 32-bit one held under
// WOW6432Node, as a 64-bit Windows exports it), access masks, sub-keys in
// the registry's order, the sizes and result codes of every
// outcome. It is read-only: an open that asks to write is refused.

#include <windows.h>

#include <map>
#include <memory>
#include <vector>

#include "host/registry_machine.h"
#include "host/registry_view.h"

namespace pxhost {

class ReplayedRegistry {
 public:
  ReplayedRegistry(const RegistryMachine& machine, bool windows64)
      : machine_(machine), windows64_(windows64) {}
  ReplayedRegistry(const ReplayedRegistry&) = delete;
  ReplayedRegistry& operator=(const ReplayedRegistry&) = delete;

  bool windows64() const { return windows64_; }

  LONG openKey(HKEY parent, LPCWSTR subKey, REGSAM access, PHKEY result);
  LONG enumKey(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize,
               LPWSTR className, LPDWORD classSize, PFILETIME lastWrite);
  LONG queryValue(HKEY key, LPCWSTR valueName, LPDWORD type, LPBYTE data,
                  LPDWORD dataSize);
  // The index-th value's name, as RegEnumValueW gives it.
  LONG enumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize);
  LONG closeKey(HKEY key);

  // Keys opened and not yet closed.
  std::size_t openKeys() const { return open_.size(); }

 private:
  // An opened key: where it is as its opener named it, the view it was
  // opened in and what it may be used for.
  struct OpenKey {
    HKEY root;
    std::vector<std::wstring> path;
    RegistryView view;
    REGSAM access;
    const MachineKey* key;
  };
  // A handle's key and its opening, or nothing for a handle not known;
  // opening is null for a predefined root.
  bool resolve(HKEY handle, const MachineKey*& key,
               const OpenKey*& opening) const;

  const RegistryMachine& machine_;
  const bool windows64_;
  // Each handle is the address of its own record, which no real key
  // handle can be.
  std::map<HKEY, std::unique_ptr<OpenKey>> open_;
};

}  // namespace pxhost
