#include "tests/support/preference_oracle.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace pxtest {
namespace {

constexpr DWORD kModuleBufferSize = 512;
constexpr char kSuffix[] = "\\%ProductName%";

// The number at the start of a version text, read as the standard
// text-to-floating conversion reads a decimal: blanks, a sign, digits with
// one full stop, an exponent only when it has digits. Nothing else (no
// "inf", no "nan", no hexadecimal) counts as a number.
float readVersion(const std::string& text) {
  const auto digit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  std::size_t p = 0;
  while (p < text.size() &&
         std::string(" \t\n\v\f\r").find(text[p]) != std::string::npos) {
    ++p;
  }
  const std::size_t start = p;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  std::size_t digits = 0;
  for (; digit(p); ++p) ++digits;
  if (p < text.size() && text[p] == '.') {
    for (++p; digit(p); ++p) ++digits;
  }
  if (digits == 0) return 0.0f;
  std::size_t end = p;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
    if (digit(q)) {
      while (digit(q)) ++q;
      end = q;
    }
  }
  // The digits found, converted in the "C" locale of this process.
  const double value =
      std::strtod(text.substr(start, end - start).c_str(), nullptr);
  return static_cast<float>(value);
}

std::vector<std::string> enumeratedNames(HKEY root, const std::string& path) {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return names;
  }
  char name[kModuleBufferSize];
  for (DWORD index = 0;; ++index) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr,
                      nullptr) != ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name, size);
  }
  RegCloseKey(key);
  return names;
}

// Whether the registry holds the value and can hand it over in the module's
// buffer, asked the way the module asks: the key at path opened relative to
// its parent in one step, then the size the registry stores for the value
// (which for texts may include a NUL the registry added).
bool fitsModuleBuffer(HKEY root, const std::string& parentPath,
                      const std::string& path, const std::string& valueName) {
  HKEY parent = root;
  if (!parentPath.empty() &&
      RegOpenKeyExA(root, parentPath.c_str(), 0, KEY_READ, &parent) !=
          ERROR_SUCCESS) {
    return false;
  }
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key);
  if (parent != root) RegCloseKey(parent);
  if (opened != ERROR_SUCCESS) return false;
  DWORD size = 0;
  const LONG result = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr,
                                       nullptr, &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && size <= kModuleBufferSize;
}

std::string textOf(const GeneratedValue& value) {
  return value.bytes.substr(0, value.bytes.find('\0'));
}

const GeneratedVersionKey& keyNamed(
    const std::vector<GeneratedVersionKey>& keys, const std::string& name) {
  for (const GeneratedVersionKey& key : keys) {
    if (_stricmp(key.name.c_str(), name.c_str()) == 0) return key;
  }
  throw std::runtime_error("the registry enumerated a key never written: " +
                           name);
}

// A candidate as the rules of preference see it.
struct Ranked {
  int tier;  // 0 the default, 1 an editor's folder, 2 an earlier install
  float version;
  bool photoshop;
  std::string path;

  const char* kind() const {
    if (tier != 1) return tier == 0 ? "Default" : "PreviousInstall";
    return photoshop ? "Photoshop" : "Paint Shop Pro";
  }
};

// Whether c belongs at or after best in the order of preference; of equals
// the one appended later is chosen.
bool atLeastAsPreferred(const Ranked& c, const Ranked& best) {
  if (c.tier != best.tier) return c.tier > best.tier;
  if (c.tier != 1) return true;
  if (c.version != best.version) return c.version > best.version;
  return c.photoshop || !best.photoshop;
}

}  // namespace

OracleAnswer expectedInstallPath(const GeneratedRegistry& generated) {
  std::vector<Ranked> candidates{{0, 0.0f, false, generated.defaultPath}};

  for (const std::string& name :
       enumeratedNames(HKEY_LOCAL_MACHINE, kGeneratedPhotoshopKey)) {
    const GeneratedVersionKey& key = keyNamed(generated.photoshop, name);
    if (!key.folder) continue;
    if (!fitsModuleBuffer(HKEY_LOCAL_MACHINE, kGeneratedPhotoshopKey, name,
                          "PluginPath")) {
      continue;
    }
    candidates.push_back(
        {1, readVersion(name), true, textOf(*key.folder) + kSuffix});
  }

  for (const std::string& name :
       enumeratedNames(HKEY_CURRENT_USER, kGeneratedJascKey)) {
    if (name.size() < 16 || name.compare(0, 14, "Paint Shop Pro") != 0) {
      continue;
    }
    const GeneratedVersionKey& key = keyNamed(generated.jasc, name);
    if (!key.hasFilterKey || !key.folder) continue;
    if (!fitsModuleBuffer(HKEY_CURRENT_USER, kGeneratedJascKey,
                          name + "\\ImageProcessingFilter", "Directory1")) {
      continue;
    }
    candidates.push_back({1, readVersion(name.substr(15)), false,
                          textOf(*key.folder) + kSuffix});
  }

  const std::string prefix = generated.installPathKey.substr(0, 5);
  const HKEY root = prefix == "HKLM\\"   ? HKEY_LOCAL_MACHINE
                    : prefix == "HKCU\\" ? HKEY_CURRENT_USER
                                         : nullptr;
  if (root && fitsModuleBuffer(root, "", generated.installPathKey.substr(5),
                               generated.installPathLabel)) {
    if (!generated.previous) {
      throw std::runtime_error("the registry holds a record never written");
    }
    candidates.push_back({2, 0.0f, false, textOf(*generated.previous)});
  }

  Ranked best = candidates.front();
  for (const Ranked& candidate : candidates) {
    if (atLeastAsPreferred(candidate, best)) best = candidate;
  }
  return {best.path, best.kind(), candidates.size()};
}

}  // namespace pxtest
