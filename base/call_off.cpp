#include "base/call_off.h"

#include <atomic>

namespace pxps {
namespace {

std::atomic<std::uint32_t> currentConnection{0};

}  // namespace

std::uint32_t currentConnectionNumber() noexcept {
  return currentConnection.load(std::memory_order_relaxed);
}

void changeCurrentConnection() noexcept {
  currentConnection.fetch_add(1, std::memory_order_relaxed);
}

CallOffWatch::CallOffWatch() noexcept
    : connection_(currentConnectionNumber()) {}

void CallOffWatch::raiseIfCalledOff() const {
  if (currentConnectionNumber() != connection_) throw WorkCalledOff{};
}

}  // namespace pxps
