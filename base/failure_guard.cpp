#include "base/failure_guard.h"

#include <windows.h>

#include <exception>
#include <new>

#include "runtime/thread_locals.h"

namespace pxps {

void showFailureBox(const char* text, const char* caption) noexcept {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

const char* currentFailureText(const char* unknownText) {
  try {
    throw;
  } catch (const WorkCalledOff&) {
    throw;
  } catch (const char* text) {
    return text;
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return unknownText;
  }
}

void reportCurrentFailure(const char* caption, const char* unknownText) {
  const CallOffWatch watch;
  showFailureBox(currentFailureText(unknownText), caption);
  // The box's message loop may have let the host call this work off.
  watch.raiseIfCalledOff();
}

bool makeThreadReadyForFailures() noexcept {
  if (!makeThisThreadsLocals()) return false;
  // Asking for the count is enough to make the thread's state; the answer
  // is kept so that the call, declared free of side effects, is made.
  volatile int uncaught = std::uncaught_exceptions();
  static_cast<void>(uncaught);
  return true;
}

bool prepareThreadForFailures(const char* caption) noexcept {
  if (makeThreadReadyForFailures()) return true;
  showFailureBox(std::bad_alloc().what(), caption);
  return false;
}

}  // namespace pxps
