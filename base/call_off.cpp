#include "base/call_off.h"

#include <atomic>

namespace pxps {
namespace {

// Events come one at a time, but GetPluginInfo's guard may read the number
// on any thread meanwhile.
std::atomic<std::uint32_t> currentConnection{0};

}  // namespace

void changeCurrentConnection() noexcept {
  currentConnection.fetch_add(1, std::memory_order_relaxed);
}

CallOffWatch::CallOffWatch() noexcept
    : connection_(currentConnection.load(std::memory_order_relaxed)) {}

void CallOffWatch::raiseIfCalledOff() const {
  if (currentConnection.load(std::memory_order_relaxed) != connection_)
    throw WorkCalledOff{};
}

}  // namespace pxps
