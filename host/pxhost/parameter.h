#pragma once

#include <string>

namespace pxhost {

// One parameter of a plug-in's parameter group, as the installer project
// gives it.
struct Parameter {
  std::string group;
  std::string name;
  std::string value;
};

}  // namespace pxhost
