#pragma once
// Every box the module shows is modal with no owner window, so the host's
// own window stays live while the box's message loop runs, and the host's
// message function may do what it likes before it answers: the host can
// deliver its next events from inside a box or a host call, on this thread,
// before it returns. An event that ends or replaces the host connection
// calls off the work in progress. After the box or host call in which that
// happened, such work makes no further host call and shows no further box:
// it unwinds, releasing everything, to the entry routine that began it,
// which returns normally.
//
// The module keeps only which connection is current, as a number that the
// start and end events change (the events handler, in plugin/, owns the
// connection itself); work sees that it was called off by comparing that
// number before and after each box and host call. The number is the one
// piece of process-wide state below plugin/. Nothing of
// a call is kept outside its own frame, so a host that leaves the module's
// frames without unwinding them (a structured exception, longjmp) leaves
// nothing behind to go stale, and calls on other threads share nothing
// with it but that number.

#include <cstdint>

namespace pxps {

// Raised to leave work that was called off; no guard reports it, only the
// entry routine that began the work stops it.
struct WorkCalledOff {};

// The number of the connection current now; it changes whenever another
// connection (or none) becomes current. Events come one at a time, but
// GetPluginInfo's guard may read it on any thread meanwhile.
std::uint32_t currentConnectionNumber() noexcept;

// Makes another connection (or none) current: for the start and end events
// only.
void changeCurrentConnection() noexcept;

// Taken just before a box or host call, asked right after it.
class CallOffWatch {
 public:
  CallOffWatch() noexcept;
  // Raises WorkCalledOff if another connection became current meanwhile.
  void raiseIfCalledOff() const;

 private:
  std::uint32_t connection_;
};

}  // namespace pxps
