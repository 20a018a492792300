#pragma once
// The failure boundary of every entry routine: nothing raised inside a
// routine ever reaches the host, whose frames this toolchain's unwinder
// cannot cross. The three handlers live here once, with the one box call.

#include <exception>

namespace pxps {

inline constexpr const char kUnknownExceptionText[] = "Unknown exception type";

// Shows a failure in a modal box: no owner window, MB_OK. Allocates nothing,
// so it still works once memory has run out.
void showFailureBox(const char* text, const char* caption) noexcept;

// The runtime makes a thread's exception state on the thread's first raise
// and ends the process if memory has run out by then, which is when raises
// happen. Making it as the thread first enters the module, while memory is
// still there, keeps every later failure reportable. Cheap once made.
void prepareThreadForFailures() noexcept;

// Runs body; a raised plain text, a standard exception or anything else ends
// it in one box under caption, and the call returns normally.
template <class Body>
void runGuarded(const char* caption, Body&& body,
                const char* unknownText = kUnknownExceptionText) noexcept {
  prepareThreadForFailures();
  try {
    body();
  } catch (const char* text) {
    showFailureBox(text, caption);
  } catch (const std::exception& failure) {
    showFailureBox(failure.what(), caption);
  } catch (...) {
    showFailureBox(unknownText, caption);
  }
}

}  // namespace pxps
