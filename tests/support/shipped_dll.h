#pragma once

#include <string>

namespace pxtest {

// Where the build put the shipped module (a Unix path; the host converts).
const std::string& shippedDllPath();

}  // namespace pxtest
