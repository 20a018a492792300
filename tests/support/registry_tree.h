#pragma once
// A scratch registry tree for one test, written in the throwaway prefix
// through the same 32-bit view the module reads. Every key it names is
// removed when it is made and again when it goes, so no test depends on
// what an earlier one left.

#include <windows.h>

#include <string>
#include <vector>

namespace pxtest {

class RegistryTree {
 public:
  RegistryTree();
  ~RegistryTree();
  RegistryTree(const RegistryTree&) = delete;
  RegistryTree& operator=(const RegistryTree&) = delete;

  // Software\Adobe\Photoshop\<version> with PluginPath = path.
  void addPhotoshop(const std::string& version, const std::string& pluginPath);
  // Software\JASC\<versionKey>\ImageProcessingFilter with Directory1 = path.
  void addPaintShopPro(const std::string& versionKey,
                       const std::string& directory);

  // Any key, made with its parents; removed with the tree if it lies under
  // a root path given to alsoRemove or the two editor roots.
  void addKey(HKEY root, const std::string& path);
  void setValue(HKEY root, const std::string& path, const std::string& name,
                DWORD type, const std::string& bytes);
  void setString(HKEY root, const std::string& path, const std::string& name,
                 const std::string& text);  // REG_SZ, NUL included

  // A further key (with all below it) to remove at both ends.
  void alsoRemove(HKEY root, const std::string& path);
  // A value outside every removed key (one directly under a root, say) to
  // delete at both ends.
  void alsoRemoveValue(HKEY root, const std::string& path,
                       const std::string& name);

 private:
  void removeAll();
  struct OwnedValue {
    HKEY root;
    std::string path;
    std::string name;
  };
  std::vector<std::pair<HKEY, std::string>> owned_;
  std::vector<OwnedValue> ownedValues_;
};

}  // namespace pxtest
