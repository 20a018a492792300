#include "base/call_off.h"

namespace pxps {

CallOffScope* CallOffScope::innermost_ = nullptr;

bool CallOffScope::callOffWorkUsing(const void* connection) noexcept {
  bool used = false;
  for (CallOffScope* scope = innermost_; scope; scope = scope->outer_) {
    if (scope->connection_ != connection) continue;
    scope->calledOff_ = true;
    used = true;
  }
  return used;
}

}  // namespace pxps
