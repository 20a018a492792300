#pragma once
// A machine's registry as data: the keys and values that regedit exports
// describe (machine_file.h reads them), for a host that answers a plug-in's
// registry calls from them instead of from the registry it runs on.
//
// Keys are held as a 64-bit Windows' regedit exports them: the 32-bit view
// of HKLM\Software lies under HKLM\Software\WOW6432Node. Names are UTF-16,
// compared without letter case, and sub-keys kept in the order the
// registry enumerates them.

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/machine_facts.h"

namespace pxhost {

// A name as the registry compares it: its letter case ignored, in the
// order Wine's registry enumerates sub-keys ("_x" before "A", "10" before
// "9").
struct RegistryNameOrder {
  bool operator()(const std::wstring& a, const std::wstring& b) const;
};

struct MachineValue {
  std::wstring name;  // "" is the key's default value
  DWORD type = REG_NONE;
  // As the registry holds it: strings (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ)
  // in UTF-16, every other type as given.
  std::string bytes;
};

struct MachineKey {
  std::wstring name;
  std::map<std::wstring, std::unique_ptr<MachineKey>, RegistryNameOrder>
      subKeys;
  std::map<std::wstring, MachineValue, RegistryNameOrder> values;

  const MachineKey* subKey(const std::wstring& name) const;
  // The index-th sub-key in enumeration order, or null past the last.
  const MachineKey* subKeyAt(std::size_t index) const;
  const MachineValue* value(const std::wstring& name) const;

  // Enumeration by index is a list lookup, not a walk of the map: made on
  // the first indexed read and dropped by RegistryMachine whenever it adds
  // or removes a sub-key.
  mutable std::vector<const MachineKey*> order;
};

// Where a key opened in a view is held: on a 64-bit Windows the 32-bit
// view of HKLM\Software lies below HKLM\Software\WOW6432Node; every other
// key, and every key of a 32-bit Windows, is held where it is named.
std::vector<std::wstring> heldPath(HKEY root, std::vector<std::wstring> path,
                                   bool view32Bit, bool windows64);

class RegistryMachine {
 public:
  // The root for a predefined key, or null for any other handle.
  MachineKey* root(HKEY predefined);
  const MachineKey* root(HKEY predefined) const;

  // The key at path (names below root), made with its parents.
  MachineKey& makeKey(HKEY rootKey, const std::vector<std::wstring>& path);
  // Removes the key and everything below it; an absent key is no fault.
  void removeKey(HKEY rootKey, const std::vector<std::wstring>& path);

  // The key at path, or null. Empty names are skipped, as the registry
  // skips doubled and trailing backslashes.
  const MachineKey* find(const MachineKey& from,
                         const std::vector<std::wstring>& path) const;

  const std::map<HKEY, MachineKey>& roots() const { return roots_; }

  // What the files recorded about the machine, the later files' facts
  // over the earlier ones'.
  MachineFacts& facts() { return facts_; }
  const MachineFacts& facts() const { return facts_; }

 private:
  std::map<HKEY, MachineKey> roots_;
  MachineFacts facts_;
};

}  // namespace pxhost
