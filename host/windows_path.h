#pragma once

#include <string>

namespace pxhost {

// Converts a Unix path to one a Windows program under Wine can open; other
// paths pass unchanged.
std::string windowsPathFor(const std::string& path);

}  // namespace pxhost
