#include "host/message_box_capture.h"

namespace pxhost {

MessageBoxCapture::MessageBoxCapture(HMODULE module, bool showReal)
    : showReal_(showReal),
      redirect_(module, "user32.dll", "MessageBoxA",
                reinterpret_cast<void*>(&MessageBoxCapture::replacement)) {}

int WINAPI MessageBoxCapture::replacement(HWND owner, LPCSTR text,
                                          LPCSTR caption, UINT type) {
  MessageBoxCapture* capture = &ActiveHooks<MessageBoxCapture>::serving();
  capture->boxes_.push_back(
      {text ? text : "", caption ? caption : "", owner, type});
  if (capture->whileOpen_) {
    // Copies: the action may show further boxes or set another action.
    const WhileOpen action = capture->whileOpen_;
    action(CapturedBox(capture->boxes_.back()));
  }
  if (capture->showReal_) {
    return capture->redirect_.originalAs<decltype(&MessageBoxA)>()(
        owner, text, caption, type);
  }
  return IDOK;
}

}  // namespace pxhost
