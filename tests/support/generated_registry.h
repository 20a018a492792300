#pragma once
// Registry trees made from a seed, with the contents a careless installer or
// a hostile user could leave: version names that are no numbers or numbers
// of no usual form, values of every type and of sizes around the module's
// 512-byte buffer, keys that must be passed over, long names, and many
// candidates of one version.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/registry_tree.h"

namespace pxtest {

struct GeneratedValue {
  std::string name;  // as written: the registry matches it in any case
  DWORD type = REG_SZ;
  std::string bytes;  // exactly as written
};

// A version key: a sub-key of the Photoshop key, or of the JASC key.
struct GeneratedVersionKey {
  std::string name;
  // The folder value: PluginPath directly in a Photoshop version key;
  // Directory1 in the ImageProcessingFilter key of a JASC sub-key.
  std::optional<GeneratedValue> folder;
  std::optional<GeneratedValue> otherValue;  // any other name: never read
  bool hasFilterKey = false;                 // JASC sub-keys only
  std::string filterKeyName;                 // ImageProcessingFilter, any case
};

struct GeneratedRegistry {
  std::uint32_t seed = 0;
  bool photoshopKey = false;
  std::vector<GeneratedVersionKey> photoshop;
  bool jascKey = false;
  std::vector<GeneratedVersionKey> jasc;
  // Editors registered where the module must not look.
  std::vector<GeneratedVersionKey> misplacedPhotoshop;  // under HKCU
  std::vector<GeneratedVersionKey> misplacedJasc;       // under HKLM

  // The earlier installation's record and the configuration that names it.
  std::string installPathKey;
  std::string installPathLabel;
  std::string defaultPath;
  HKEY previousRoot = HKEY_CURRENT_USER;
  std::string previousKey;  // without root; empty for none
  std::optional<GeneratedValue> previous;
};

inline constexpr char kGeneratedPhotoshopKey[] = "Software\\Adobe\\Photoshop";
inline constexpr char kGeneratedJascKey[] = "Software\\JASC";

GeneratedRegistry generateRegistry(std::uint32_t seed);

// Writes the tree into the scratch registry.
void writeRegistry(const GeneratedRegistry& generated, RegistryTree& tree);

// A readable account of the tree, for the message of a failed case.
std::string describe(const GeneratedRegistry& generated);

}  // namespace pxtest
