#pragma once
// The plug-in's parameter groups as an INI file: one [Group] section per
// parameter group, Name=Value lines in it.

#include <string>
#include <vector>

#include "host/pxhost/parameter.h"

namespace pxhost {

// Every parameter of the file in file order; path may be a Unix path under
// Wine. Throws UsageError that names
// the file, and the line where one is at fault.
std::vector<Parameter> readIniFile(const std::string& path);

}  // namespace pxhost
