#pragma once
// The plug-in builds an installer may ask folders for, one row each:
// PluginArchitecture's values, the registry view their editors record
// folders in, and the families offered to each (editor_families.h).

#include <cstdint>
#include <iterator>

#include "base/enum_set.h"

namespace pxps {

enum class PluginArchitecture : std::uint8_t {
  kX86,
  kX64,
  // A native ARM64 build, which x64 and ARM64 editors share the 64-bit
  // view with; only a program's own header tells the two apart.
  kArm64,
  kCount  // not an architecture: the number of them
};

struct ArchitectureRow {
  PluginArchitecture architecture;
  // As PluginArchitecture gives it, ASCII letter case ignored; the first
  // row is the one an empty PluginArchitecture asks for.
  const char* name;
  // Whether it is a 64-bit build: only editors' 64-bit builds load it, and
  // those record their folders for the machine in the 64-bit view.
  bool is64Bit;
};

// In PluginArchitecture's order, as its box lists them.
inline constexpr ArchitectureRow kPluginArchitectures[] = {
    {PluginArchitecture::kX86, "x86", false},
    {PluginArchitecture::kX64, "x64", true},
    {PluginArchitecture::kArm64, "arm64", true},
};

using ArchitectureSet =
    EnumSet<PluginArchitecture, std::size(kPluginArchitectures)>;

constexpr bool architectureRowsInOrder() {
  std::size_t row = 0;
  for (const ArchitectureRow& architecture : kPluginArchitectures) {
    if (static_cast<std::size_t>(architecture.architecture) != row++) {
      return false;
    }
  }
  return row == static_cast<std::size_t>(PluginArchitecture::kCount);
}
static_assert(architectureRowsInOrder(),
              "one row for each PluginArchitecture, in the enum's order");

constexpr const ArchitectureRow& architectureRow(
    PluginArchitecture architecture) {
  return kPluginArchitectures[static_cast<std::size_t>(architecture)];
}

constexpr ArchitectureSet everyArchitecture() {
  ArchitectureSet all;
  for (const ArchitectureRow& architecture : kPluginArchitectures) {
    all.add(architecture.architecture);
  }
  return all;
}

}  // namespace pxps
