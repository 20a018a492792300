#pragma once
// A plug-in that faults (an access violation, a division by zero, any
// hardware or system exception it does not handle itself) ends pxhost with
// one line that names the fault, the plug-in routine pxhost was calling and
// where in which module it happened, and with exit status 3: no crash
// dialog, no debugger and no dump, which would tell an installer author
// less.

#include <string>

namespace pxhost {

inline constexpr int kFaultExitStatus = 3;

// From now on an unhandled exception is reported so; call once, early.
void reportFaultsInOneLine();

// Names the plug-in routine being called while it lives, for the fault line
// ("EventsHandler (run event 2)"); scopes nest, the innermost counts.
class RoutineInProgress {
 public:
  explicit RoutineInProgress(std::string routine);
  ~RoutineInProgress();
  RoutineInProgress(const RoutineInProgress&) = delete;
  RoutineInProgress& operator=(const RoutineInProgress&) = delete;

 private:
  std::string routine_;
  const std::string* outer_;
};

}  // namespace pxhost
