#pragma once
// What InstallPath must be for a generated registry, worked out apart from
// the module: from the rules of preference among candidates, with its own
// number reader, and from the registry's own answers about what it holds
// (the order in which it enumerates keys, the size it stores for a value).

#include <string>

#include "tests/support/generated_registry.h"

namespace pxtest {

struct OracleAnswer {
  std::string installPath;
  const char* chosen;  // the winner's kind: "Default", "Photoshop", ...
  std::size_t candidates;
};

OracleAnswer expectedInstallPath(const GeneratedRegistry& generated);

}  // namespace pxtest
