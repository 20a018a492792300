#include "base/failure_guard.h"

#include <windows.h>

#include <exception>

namespace pxps {

void showFailureBox(const char* text, const char* caption) noexcept {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

void prepareThreadForFailures() noexcept {
  // Asking for the count is enough to make the thread's state; the answer
  // is kept so that the call, declared free of side effects, is made.
  volatile int uncaught = std::uncaught_exceptions();
  static_cast<void>(uncaught);
}

}  // namespace pxps
