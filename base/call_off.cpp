#include "base/call_off.h"

namespace pxps {
namespace {

CallOffScope* innermost = nullptr;

}  // namespace

CallOffScope::CallOffScope(const void* connection) noexcept
    : connection_(connection), outer_(innermost) {
  innermost = this;
}

CallOffScope::~CallOffScope() { innermost = outer_; }

void CallOffScope::callOffWorkUsing(const void* connection) noexcept {
  for (CallOffScope* scope = innermost; scope; scope = scope->outer_) {
    if (scope->connection_ == connection) scope->calledOff_ = true;
  }
}

bool CallOffScope::inUse(const void* connection) noexcept {
  for (const CallOffScope* scope = innermost; scope; scope = scope->outer_) {
    if (scope->connection_ == connection) return true;
  }
  return false;
}

bool CallOffScope::innermostCalledOff() noexcept {
  return innermost && innermost->calledOff_;
}

void leaveIfCalledOff() {
  if (CallOffScope::innermostCalledOff()) throw WorkCalledOff{};
}

}  // namespace pxps
