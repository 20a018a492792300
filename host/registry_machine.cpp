#include "host/registry_machine.h"

#include <algorithm>
#include <cwctype>

namespace pxhost {
namespace {

wchar_t folded(wchar_t c) {
  if (c < 0x80) return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c;
  return static_cast<wchar_t>(std::towlower(c));
}

const HKEY kRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT,
                       HKEY_USERS, HKEY_CURRENT_CONFIG};

bool isRoot(HKEY key) {
  return std::find(std::begin(kRoots), std::end(kRoots), key) !=
         std::end(kRoots);
}

}  // namespace

bool RegistryNameOrder::operator()(const std::wstring& a,
                                   const std::wstring& b) const {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](wchar_t x, wchar_t y) { return folded(x) < folded(y); });
}

const MachineKey* MachineKey::subKey(const std::wstring& name) const {
  const auto found = subKeys.find(name);
  return found == subKeys.end() ? nullptr : found->second.get();
}

const MachineKey* MachineKey::subKeyAt(std::size_t index) const {
  if (order.size() != subKeys.size()) {
    order.clear();
    for (const auto& [name, key] : subKeys) order.push_back(key.get());
  }
  return index < order.size() ? order[index] : nullptr;
}

const MachineValue* MachineKey::value(const std::wstring& name) const {
  const auto found = values.find(name);
  return found == values.end() ? nullptr : &found->second;
}

std::vector<std::wstring> heldPath(HKEY root, std::vector<std::wstring> path,
                                   bool view32Bit, bool windows64) {
  const auto named = [&](std::size_t at, const wchar_t* name) {
    return path.size() > at && _wcsicmp(path[at].c_str(), name) == 0;
  };
  if (root == HKEY_LOCAL_MACHINE && windows64 && view32Bit &&
      named(0, L"Software") && !named(1, L"WOW6432Node")) {
    path.insert(path.begin() + 1, L"WOW6432Node");
  }
  return path;
}

MachineKey* RegistryMachine::root(HKEY predefined) {
  if (!isRoot(predefined)) return nullptr;
  return &roots_[predefined];
}

const MachineKey* RegistryMachine::root(HKEY predefined) const {
  if (!isRoot(predefined)) return nullptr;
  const auto found = roots_.find(predefined);
  static const MachineKey kEmpty;
  return found == roots_.end() ? &kEmpty : &found->second;
}

MachineKey& RegistryMachine::makeKey(HKEY rootKey,
                                     const std::vector<std::wstring>& path) {
  MachineKey* key = root(rootKey);
  for (const std::wstring& name : path) {
    if (name.empty()) continue;
    std::unique_ptr<MachineKey>& slot = key->subKeys[name];
    if (!slot) {
      slot = std::make_unique<MachineKey>();
      slot->name = name;
      key->order.clear();
    }
    key = slot.get();
  }
  return *key;
}

void RegistryMachine::removeKey(HKEY rootKey,
                                const std::vector<std::wstring>& path) {
  MachineKey* parent = root(rootKey);
  std::vector<std::wstring> names;
  for (const std::wstring& name : path) {
    if (!name.empty()) names.push_back(name);
  }
  if (names.empty()) return;  // a root is never removed
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const auto found = parent->subKeys.find(names[i]);
    if (found == parent->subKeys.end()) return;
    parent = found->second.get();
  }
  if (parent->subKeys.erase(names.back())) parent->order.clear();
}

const MachineKey* RegistryMachine::find(
    const MachineKey& from, const std::vector<std::wstring>& path) const {
  const MachineKey* key = &from;
  for (const std::wstring& name : path) {
    if (name.empty()) continue;
    key = key->subKey(name);
    if (!key) return nullptr;
  }
  return key;
}

}  // namespace pxhost
