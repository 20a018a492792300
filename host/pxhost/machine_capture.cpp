#include "host/pxhost/machine_capture.h"

#include <windows.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "base/registry.h"
#include "candidates/editor_layouts.h"
#include "host/machine_file.h"
#include "host/registry_machine.h"
#include "host/registry_view.h"

namespace pxhost {
namespace {

using Path = std::vector<std::wstring>;

Path pathOf(const std::string& ansi) {
  Path path;
  std::wstring name;
  for (wchar_t c : wideFromAnsi(ansi) + L'\\') {
    if (c != L'\\' && c != L'/') {
      name += c;
    } else if (!name.empty()) {
      path.push_back(name);
      name.clear();
    }
  }
  return path;
}

std::wstring joined(const Path& path) {
  std::wstring text;
  for (const std::wstring& name : path)
    text += (text.empty() ? L"" : L"\\") + name;
  return text;
}

// Copies what the plug-in could read into machine, with the wide
// functions, so that names and texts keep every character.
class Capture {
 public:
  explicit Capture(RegistryMachine& machine) : machine_(machine) {}

  bool windows64() const { return windows64_; }

  // Each place a key is read: the root and, for HKLM, each view.
  template <class Copy>
  void inEachPlace(HKEY root, Copy copy) {
    if (root == HKEY_LOCAL_MACHINE && windows64_) {
      place_ = {root, KEY_WOW64_32KEY};
      copy();
      place_ = {root, KEY_WOW64_64KEY};
      copy();
    } else {
      place_ = {root, 0};
      copy();
    }
  }

  // The key and the one value, if the key is there; tells whether it is.
  bool copyValue(const Path& path, const std::wstring& valueName) {
    const pxps::UniqueHkey key = open(path);
    if (!key) return false;
    MachineKey& held = heldKey(path);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr,
                         &size) != ERROR_SUCCESS) {
      return true;
    }
    std::string bytes(size, '\0');
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(bytes.data()),
                         &size) == ERROR_SUCCESS) {
      bytes.resize(size);
      held.values[valueName] = MachineValue{valueName, type, bytes};
    }
    return true;
  }

  // A registration's key, its version keys and every form of every layout
  // below each, whatever the version key's name: a name the search takes
  // for none is shown by pxhost as such. A registration without version
  // keys has its forms below its own key.
  void copyRegistration(const pxps::EditorRegistration& registration) {
    const Path key = pathOf(registration.key);
    const pxps::UniqueHkey parent = open(key);
    if (!parent) return;
    heldKey(key);
    if (registration.naming == pxps::VersionNaming::kNoVersionKeys) {
      copyForms(key, registration);
      return;
    }
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
      DWORD size = 256;
      if (RegEnumKeyExW(parent.get(), index, name, &size, nullptr, nullptr,
                        nullptr, nullptr) != ERROR_SUCCESS) {
        break;
      }
      Path version = key;
      version.push_back(std::wstring(name, size));
      if (!open(version)) continue;
      heldKey(version);
      copyForms(version, registration);
    }
  }

 private:
  struct Place {
    HKEY root;
    REGSAM view;
  };

  void copyForms(const Path& key,
                 const pxps::EditorRegistration& registration) {
    for (std::uint8_t l = 0; l < registration.layoutCount; ++l) {
      const pxps::EditorLayout& layout = registration.layouts[l];
      for (std::uint8_t f = 0; f < layout.formCount; ++f) {
        copyForm(key, layout.forms[f]);
      }
    }
  }

  void copyForm(const Path& version, const pxps::FolderForm& form) {
    Path path = version;
    for (const std::wstring& name : pathOf(form.subKey)) path.push_back(name);
    const std::wstring valueName = wideFromAnsi(form.valueName);
    if (!form.numbered) {
      copyValue(path, valueName);
      return;
    }
    path.push_back(L"");
    for (int number = 0;; ++number) {
      path.back() = std::to_wstring(number);
      if (!copyValue(path, valueName)) return;
    }
  }

  pxps::UniqueHkey open(const Path& path) const {
    pxps::UniqueHkey key;
    if (RegOpenKeyExW(place_.root, joined(path).c_str(), 0,
                      KEY_READ | place_.view, key.put()) != ERROR_SUCCESS) {
      key.release();
    }
    return key;
  }

  MachineKey& heldKey(const Path& path) {
    return machine_.makeKey(
        place_.root, heldPath(place_.root, path, place_.view == KEY_WOW64_32KEY,
                              windows64_));
  }

  RegistryMachine& machine_;
  const bool windows64_ = runsOn64BitWindows();
  Place place_{};
};

// The configuration's earlier installation: its root as the plug-in reads
// it, or as an author may have miswritten it (letter case, long names,
// forward slashes), so that pxhost's hints see what is there.
std::optional<std::pair<HKEY, Path>> earlierInstallation(
    const ReferenceHost& host) {
  const auto config = host.parameters().find("Config");
  if (config == host.parameters().end()) return std::nullopt;
  const auto key = config->second.find("InstallPathKey");
  if (key == config->second.end()) return std::nullopt;
  Path path = pathOf(host.expand(key->second));
  if (path.empty()) return std::nullopt;
  const std::wstring root = path[0];
  path.erase(path.begin());
  for (const auto& [name, longName, handle] :
       {std::tuple{L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        std::tuple{L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER}}) {
    if (_wcsicmp(root.c_str(), name) == 0 ||
        _wcsicmp(root.c_str(), longName) == 0) {
      return std::pair{handle, path};
    }
  }
  return std::nullopt;
}

std::wstring labelOf(const ReferenceHost& host) {
  const auto config = host.parameters().find("Config");
  if (config == host.parameters().end()) return L"";
  const auto label = config->second.find("InstallPathLabel");
  return label == config->second.end()
             ? L""
             : wideFromAnsi(host.expand(label->second));
}

}  // namespace

void captureMachine(const ReferenceHost& host, const std::string& path) {
  RegistryMachine machine;
  Capture capture(machine);
  for (const pxps::EditorRegistration& registration :
       pxps::kEditorRegistrations) {
    // Under both roots: pxhost's hints tell of an editor under the other.
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      capture.inEachPlace(root,
                          [&] { capture.copyRegistration(registration); });
    }
  }
  if (const auto earlier = earlierInstallation(host)) {
    capture.inEachPlace(earlier->first, [&] {
      capture.copyValue(earlier->second, labelOf(host));
    });
  }
  capture.inEachPlace(HKEY_LOCAL_MACHINE, [&] {
    capture.copyValue(pathOf("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"),
                      L"CommonFilesDir");
  });

  const std::string windows = capture.windows64() ? "64" : "32";
  const std::string bytes = machineFileBytes(
      machine,
      {"Captured by pxhost on a " + windows +
           "-bit Windows: every key and value pxPSPlugin could read there.",
       "Replay it with: pxhost --machine FILE.reg" +
           std::string(capture.windows64() ? "" : " --windows 32") +
           " (never import it with regedit)"});
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  if (!file.flush()) {
    throw std::runtime_error(path + ": the capture cannot be written");
  }
}

}  // namespace pxhost
