#include "base/call_off.h"

namespace pxps {

CallOffWatch::CallOffWatch() noexcept
    : connection_(currentConnectionNumber()) {}

void CallOffWatch::raiseIfCalledOff() const {
  if (currentConnectionNumber() != connection_) throw WorkCalledOff{};
}

}  // namespace pxps
