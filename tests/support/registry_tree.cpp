#include "tests/support/registry_tree.h"

#include <stdexcept>

namespace pxtest {
namespace {

void check(LONG result, const std::string& what) {
  if (result != ERROR_SUCCESS) {
    throw std::runtime_error(what + " failed with " + std::to_string(result));
  }
}

// Made one level at a time: the ANSI functions refuse a path longer than
// their fixed conversion buffer, and long key names must still be written.
HKEY createKey(HKEY root, const std::string& path) {
  HKEY key = root;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    HKEY child = nullptr;
    const LONG result = RegCreateKeyExA(key, name.c_str(), 0, nullptr, 0,
                                        KEY_WRITE, nullptr, &child, nullptr);
    if (key != root) RegCloseKey(key);
    check(result, "creating " + path);
    key = child;
    start = end + 1;
  }
  return key;
}

}  // namespace

RegistryTree::RegistryTree()
    : owned_{{HKEY_LOCAL_MACHINE, "Software\\Adobe"},
             {HKEY_CURRENT_USER, "Software\\Adobe"},
             {HKEY_CURRENT_USER, "Software\\JASC"},
             {HKEY_LOCAL_MACHINE, "Software\\JASC"},
             {HKEY_LOCAL_MACHINE, "Software\\PxTest"},
             {HKEY_CURRENT_USER, "Software\\PxTest"}} {
  removeAll();
}

RegistryTree::~RegistryTree() { removeAll(); }

void RegistryTree::alsoRemove(HKEY root, const std::string& path) {
  owned_.emplace_back(root, path);
  RegDeleteTreeA(root, path.c_str());
}

void RegistryTree::alsoRemoveValue(HKEY root, const std::string& path,
                                   const std::string& name) {
  ownedValues_.push_back({root, path, name});
  RegDeleteKeyValueA(root, path.c_str(), name.c_str());
}

void RegistryTree::removeAll() {
  for (const auto& [root, path] : owned_) RegDeleteTreeA(root, path.c_str());
  for (const auto& value : ownedValues_) {
    RegDeleteKeyValueA(value.root, value.path.c_str(), value.name.c_str());
  }
}

void RegistryTree::addKey(HKEY root, const std::string& path) {
  RegCloseKey(createKey(root, path));
}

void RegistryTree::setValue(HKEY root, const std::string& path,
                            const std::string& name, DWORD type,
                            const std::string& bytes) {
  const HKEY key = createKey(root, path);
  const LONG result = RegSetValueExA(
      key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
      static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
  check(result, "setting " + path + "\\" + name);
}

void RegistryTree::setString(HKEY root, const std::string& path,
                             const std::string& name, const std::string& text) {
  setValue(root, path, name, REG_SZ, text + std::string(1, '\0'));
}

void RegistryTree::addPhotoshop(const std::string& version,
                                const std::string& pluginPath) {
  setString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\" + version,
            "PluginPath", pluginPath);
}

void RegistryTree::addPaintShopPro(const std::string& versionKey,
                                   const std::string& directory) {
  setString(HKEY_CURRENT_USER,
            "Software\\JASC\\" + versionKey + "\\ImageProcessingFilter",
            "Directory1", directory);
}

}  // namespace pxtest
