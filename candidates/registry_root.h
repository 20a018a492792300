#pragma once
// The two registry roots the plug-in reads, one row each: how a key text
// names it (InstallPathKey, byte for byte, and how pxhost shows a place),
// and the long name Windows gives it.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pxps {

enum class RegistryRoot : std::uint8_t {
  kMachine,  // HKEY_LOCAL_MACHINE, whose view the plug-in's build decides
  kUser,     // HKEY_CURRENT_USER, which both views share
};

struct RegistryRootRow {
  RegistryRoot root;
  const char* prefix;    // "HKLM\\", as InstallPathKey starts with it
  const char* longName;  // "HKEY_LOCAL_MACHINE"
};

// In the enum's order.
inline constexpr RegistryRootRow kRegistryRoots[] = {
    {RegistryRoot::kMachine, "HKLM\\", "HKEY_LOCAL_MACHINE"},
    {RegistryRoot::kUser, "HKCU\\", "HKEY_CURRENT_USER"},
};

inline constexpr const char* prefixOf(RegistryRoot root) {
  return kRegistryRoots[static_cast<std::size_t>(root)].prefix;
}

inline constexpr std::size_t prefixLength(RegistryRoot root) {
  return std::char_traits<char>::length(prefixOf(root));
}

inline HKEY handleOf(RegistryRoot root) {
  return root == RegistryRoot::kMachine ? HKEY_LOCAL_MACHINE
                                        : HKEY_CURRENT_USER;
}

// The root a key text starts with, compared byte for byte: nothing for any
// other form (lower case, long names, forward slashes).
inline std::optional<RegistryRoot> rootNamedBy(std::string_view keyText) {
  for (const RegistryRootRow& row : kRegistryRoots) {
    if (keyText.substr(0, std::string_view(row.prefix).size()) == row.prefix) {
      return row.root;
    }
  }
  return std::nullopt;
}

}  // namespace pxps
