#include "host/pxhost/machine_capture.h"

#include <windows.h>

#include <iterator>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "base/registry.h"
#include "base/windows_machine.h"
#include "candidates/editor_layouts.h"
#include "host/code_page.h"
#include "host/machine_file.h"
#include "host/pxhost/disk_capture.h"
#include "host/pxhost/usage_error.h"
#include "host/registry_machine.h"
#include "host/registry_view.h"
#include "host/windows_path.h"

namespace pxhost {
namespace {

using Path = std::vector<std::wstring>;

Path pathOf(const std::string& ansi) {
  Path path;
  std::wstring name;
  for (wchar_t c : utf16FromAnsi(ansi) + L'\\') {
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

  // The key and every value it holds, if it is there: pxhost lists them
  // when the one named is not among them.
  void copyEveryValue(const Path& path) {
    const pxps::UniqueHkey key = open(path);
    if (!key) return;
    wchar_t name[16384];
    for (DWORD index = 0;; ++index) {
      DWORD size = static_cast<DWORD>(std::size(name));
      if (RegEnumValueW(key.get(), index, name, &size, nullptr, nullptr,
                        nullptr, nullptr) != ERROR_SUCCESS) {
        break;
      }
      copyValue(path, std::wstring(name, size));
    }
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
      if (registration.program) copyProgram(version, *registration.program);
    }
  }

  const DiskFacts& disk() const { return disk_; }
  DiskFacts& disk() { return disk_; }

 private:
  struct Place {
    HKEY root;
    REGSAM view;
  };

  void copyForms(const Path& key,
                 const pxps::EditorRegistration& registration) {
    for (const pxps::EditorLayout& layout : registration.layouts) {
      for (const pxps::FolderForm& form : layout.forms) copyForm(key, form);
    }
  }

  // Where the version key records its program, and what the disk says of
  // the program file there.
  void copyProgram(const Path& version, const pxps::ProgramRecord& program) {
    for (const pxps::FolderForm& form : program.forms) {
      copyForm(version, form);
      Path path = version;
      for (const std::wstring& name : pathOf(form.subKey)) path.push_back(name);
      const MachineKey* key =
          machine_.find(*machine_.root(place_.root),
                        heldPath(place_.root, path,
                                 place_.view == KEY_WOW64_32KEY, windows64_));
      const MachineValue* value =
          key ? key->value(utf16FromAnsi(form.valueName)) : nullptr;
      if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) {
        continue;
      }
      std::wstring folder(reinterpret_cast<const wchar_t*>(value->bytes.data()),
                          value->bytes.size() / sizeof(wchar_t));
      folder.resize(folder.find(L'\0') == std::wstring::npos
                        ? folder.size()
                        : folder.find(L'\0'));
      recordProgramFile(folder, program.fileName, disk_);
    }
  }

  void copyForm(const Path& version, const pxps::FolderForm& form) {
    Path path = version;
    for (const std::wstring& name : pathOf(form.subKey)) path.push_back(name);
    const std::wstring valueName = utf16FromAnsi(form.valueName);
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
  DiskFacts disk_;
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
  for (const pxps::RegistryRootRow& row : pxps::kRegistryRoots) {
    const std::string shortName(row.prefix, pxps::prefixLength(row.root) - 1);
    if (_wcsicmp(root.c_str(), utf16FromAnsi(shortName).c_str()) == 0 ||
        _wcsicmp(root.c_str(), utf16FromAnsi(row.longName).c_str()) == 0) {
      return std::pair{pxps::handleOf(row.root), path};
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
             : utf16FromAnsi(host.expand(label->second));
}

// Keys below a root, and their values.
void count(const MachineKey& key, CaptureSummary& summary) {
  for (const auto& [name, subKey] : key.subKeys) {
    ++summary.keys;
    summary.values += subKey->values.size();
    count(*subKey, summary);
  }
}

// The separator a file name in the folder path takes: the path's own kind.
std::string separatorAfter(const std::string& folder) {
  const char last = folder.back();
  if (last == '\\' || last == '/') return "";
  return folder.find('\\') == std::string::npos &&
                 folder.find('/') != std::string::npos
             ? "/"
             : "\\";
}

// The file written whole, or an error that says why it cannot be.
void writeCapture(const std::string& path, const std::string& bytes) {
  const std::string windowsPath = windowsPathFor(path);
  const DWORD attributes = GetFileAttributesA(windowsPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw UsageError(path +
                     ": is a folder; give --capture a file name, such as " +
                     path + separatorAfter(path) + "machine.reg");
  }
  const HANDLE file =
      CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const std::string why =
        error == ERROR_PATH_NOT_FOUND ? "its folder does not exist"
        : error == ERROR_ACCESS_DENIED
            ? "access is denied (a read-only file, or a folder this user "
              "may not write to)"
            : "Windows error " + std::to_string(error);
    throw UsageError(path + ": the capture cannot be written: " + why);
  }
  DWORD written = 0;
  const bool whole =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                nullptr) &&
      written == bytes.size();
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!whole) {
    throw UsageError(path +
                     ": the capture cannot be written whole (Windows "
                     "error " +
                     std::to_string(error) + ")");
  }
}

}  // namespace

CaptureSummary captureMachine(const ReferenceHost* host,
                              const std::string& path) {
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
  if (const auto earlier = host ? earlierInstallation(*host) : std::nullopt) {
    capture.inEachPlace(earlier->first, [&] {
      capture.copyValue(earlier->second, labelOf(*host));
      capture.copyEveryValue(earlier->second);
    });
  }
  capture.inEachPlace(HKEY_LOCAL_MACHINE, [&] {
    const pxps::SharedFolder& shared = pxps::kPhotoshopSharedFolder;
    capture.copyValue(pathOf(shared.key), utf16FromAnsi(shared.valueName));
  });

  CaptureSummary summary;
  machine.facts().windowsBits = capture.windows64() ? 64u : 32u;
  machine.facts().ansiCodePage = GetACP();
  machine.facts().windowsArm64 = pxps::windowsRunsOnArm64() ? 1u : 0u;
  recordFoldersOnDisk(capture.disk());
  machine.facts().disk = capture.disk();
  summary.facts = machine.facts();
  std::vector<std::wstring> comments = {
      L"Captured by pxhost: every key and value pxPSPlugin could read on "
      L"this machine.",
      L"Replay it with: pxhost --machine FILE.reg (never import it with "
      L"regedit)"};
  for (std::wstring& line : recordedLines(machine.facts())) {
    comments.push_back(std::move(line));
  }
  for (const auto& [root, key] : machine.roots()) count(key, summary);
  writeCapture(path, machineFileBytes(machine, comments));
  return summary;
}

}  // namespace pxhost
