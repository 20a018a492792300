#include "base/failure_guard.h"

#include <windows.h>

#include <exception>

namespace pxps {

void showFailureBox(const char* text, const char* caption) noexcept {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

void reportCurrentFailure(const char* caption, const char* unknownText) {
  const CallOffWatch watch;
  try {
    throw;
  } catch (const WorkCalledOff&) {
    throw;
  } catch (const char* text) {
    showFailureBox(text, caption);
  } catch (const std::exception& failure) {
    showFailureBox(failure.what(), caption);
  } catch (...) {
    showFailureBox(unknownText, caption);
  }
  // The box's message loop may have let the host call this work off.
  watch.raiseIfCalledOff();
}

void prepareThreadForFailures() noexcept {
  // Asking for the count is enough to make the thread's state; the answer
  // is kept so that the call, declared free of side effects, is made.
  volatile int uncaught = std::uncaught_exceptions();
  static_cast<void>(uncaught);
}

}  // namespace pxps
