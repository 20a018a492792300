#pragma once
// The failure boundary of every entry routine: nothing raised inside a
// routine ever reaches the host, whose frames this toolchain's unwinder
// cannot cross. The three handlers live here once, with the one box call.

#include <exception>

#include "base/call_off.h"

namespace pxps {

inline constexpr const char kUnknownExceptionText[] = "Unknown exception type";

// Shows a failure in a modal box: no owner window, MB_OK. Allocates nothing,
// so it still works once memory has run out.
void showFailureBox(const char* text, const char* caption) noexcept;

// The runtime keeps a thread's exception state in its thread-local objects
// and, without them, ends the process at the thread's first raise, which is
// when memory has run out. Making them as the thread first enters the
// module, before anything else, keeps every later failure reportable; cheap
// once made. Should memory already be gone, nothing can be raised on the
// thread and the answer is false, for the routine to do nothing.
bool makeThreadReadyForFailures() noexcept;

// The same, showing the out-of-memory box under caption when memory is
// already gone.
bool prepareThreadForFailures(const char* caption) noexcept;

// The three handlers, tried in order on the exception being handled (call
// it only from a handler): the raised plain text, a standard exception's
// description, unknownText for anything else. WorkCalledOff is passed on.
// The text lives as long as the exception being handled.
const char* currentFailureText(const char* unknownText);

// The exception being handled (call it only from a handler), its text
// shown in one box under caption. WorkCalledOff is passed on,
// and raised after the box when the work was called off inside it.
void reportCurrentFailure(const char* caption, const char* unknownText);

// Where a guarded section's failure goes: into its box, the work going on
// after it; or on, as raised, to a caller that tells its host of failures
// itself and shows no box.
enum class FailureReport : bool { kInBox, kPassedOn };

// Runs body; a raised plain text, a standard exception or anything else ends
// it as report says: in one box under caption, and the call returns
// normally, unless the work it is part of was called off inside that box:
// then it raises WorkCalledOff, for the work's entry routine to stop.
template <class Body>
void runGuarded(const char* caption, FailureReport report, Body&& body,
                const char* unknownText = kUnknownExceptionText) {
  if (!prepareThreadForFailures(caption)) return;
  try {
    body();
  } catch (...) {
    if (report == FailureReport::kPassedOn) throw;
    reportCurrentFailure(caption, unknownText);
  }
}

// The same, every failure in its box.
template <class Body>
void runGuarded(const char* caption, Body&& body,
                const char* unknownText = kUnknownExceptionText) {
  runGuarded(caption, FailureReport::kInBox, body, unknownText);
}

// The guard of an entry routine: body is the work of one call from the
// host, guarded as runGuarded does. Work called off ends there without a
// further word. Nothing ever leaves it.
template <class Body>
void runEntryGuarded(const char* caption, Body&& body,
                     const char* unknownText = kUnknownExceptionText) noexcept {
  try {
    runGuarded(caption, body, unknownText);
  } catch (const WorkCalledOff&) {
  }
}

}  // namespace pxps
