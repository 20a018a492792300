#pragma once
// Every box the module shows is modal with no owner window, so the host's
// own window stays live while the box's message loop runs: the host can
// deliver its next events there, on this thread, before the box returns. An
// event that ends or replaces the host connection that work in progress
// uses calls that work off. After its box such work makes no further host
// call and shows no further box: it unwinds, releasing everything, to the
// entry routine that began it, which returns normally. One thread, no locks.

namespace pxps {

// Raised by a guard to leave work that was called off; no guard reports it,
// only the entry routine that began the work stops it.
struct WorkCalledOff {};

// The work of one call into the module, with the host connection it uses
// (null for work that uses none). Scopes nest as the host's calls nest
// inside boxes.
class CallOffScope {
 public:
  explicit CallOffScope(const void* connection) noexcept
      : connection_(connection), outer_(innermost_) {
    innermost_ = this;
  }
  ~CallOffScope() { innermost_ = outer_; }
  CallOffScope(const CallOffScope&) = delete;
  CallOffScope& operator=(const CallOffScope&) = delete;

  // Calls off all work in progress that uses connection; whether there was
  // any, which the connection must then outlive.
  static bool callOffWorkUsing(const void* connection) noexcept;
  // Whether the innermost work in progress was called off.
  static bool innermostCalledOff() noexcept {
    return innermost_ && innermost_->calledOff_;
  }

 private:
  const void* connection_;
  bool calledOff_ = false;
  CallOffScope* outer_;
  static CallOffScope* innermost_;
};

}  // namespace pxps
