#include "host/message_box_capture.h"

namespace pxhost {
namespace {

// The replacement has no context of its own: the innermost capture records.
std::vector<MessageBoxCapture*>& activeCaptures() {
  static std::vector<MessageBoxCapture*> captures;
  return captures;
}

}  // namespace

MessageBoxCapture::MessageBoxCapture(HMODULE module, bool showReal)
    : showReal_(showReal),
      redirect_(module, "user32.dll", "MessageBoxA",
                reinterpret_cast<void*>(&MessageBoxCapture::replacement)) {
  activeCaptures().push_back(this);
}

MessageBoxCapture::~MessageBoxCapture() { activeCaptures().pop_back(); }

int WINAPI MessageBoxCapture::replacement(HWND owner, LPCSTR text,
                                          LPCSTR caption, UINT type) {
  MessageBoxCapture* capture = activeCaptures().back();
  capture->boxes_.push_back(
      {text ? text : "", caption ? caption : "", owner, type});
  if (capture->showReal_) {
    return capture->redirect_.originalAs<decltype(&MessageBoxA)>()(
        owner, text, caption, type);
  }
  return IDOK;
}

}  // namespace pxhost
