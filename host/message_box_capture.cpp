#include "host/message_box_capture.h"

namespace pxhost {

MessageBoxCapture::MessageBoxCapture(HMODULE module, bool showReal)
    : showReal_(showReal),
      redirect_(module, "user32.dll", "MessageBoxA",
                reinterpret_cast<void*>(&MessageBoxCapture::replacement)) {}

int WINAPI MessageBoxCapture::replacement(HWND owner, LPCSTR text,
                                          LPCSTR caption, UINT type) {
  MessageBoxCapture* capture = &ActiveHooks<MessageBoxCapture>::serving();
  const std::size_t shownAt = capture->boxes_.size();
  capture->boxes_.push_back(
      {text ? text : "", caption ? caption : "", owner, type});
  if (capture->whileOpen_) {
    // Copies: the action may show further boxes or set another action.
    const WhileOpen action = capture->whileOpen_;
    action(CapturedBox(capture->boxes_.back()));
  }
  if (capture->showReal_) {
    SetLastError(ERROR_SUCCESS);
    const int answer = capture->redirect_.originalAs<decltype(&MessageBoxA)>()(
        owner, text, caption, type);
    // No button's answer: 0 on Windows, -1 where the dialog itself could
    // not be made.
    if (answer <= 0) {
      // The record, not a reference into the list: the action above may
      // have added boxes of its own.
      CapturedBox& box = capture->boxes_[shownAt];
      box.notShown = true;
      box.notShownError = GetLastError();
    }
    return answer;
  }
  return IDOK;
}

}  // namespace pxhost
