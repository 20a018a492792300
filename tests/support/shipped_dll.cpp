#include "tests/support/shipped_dll.h"

namespace pxtest {

const std::string& shippedDllPath() {
  static const std::string path = PXPS_SHIPPED_DLL;
  return path;
}

}  // namespace pxtest
