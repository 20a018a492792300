#pragma once
// The plug-in's message boxes, captured instead of shown, so that tests and
// dry runs never stop at a modal window.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/active_hooks.h"
#include "host/import_redirect.h"

namespace pxhost {

struct CapturedBox {
  std::string text;
  std::string caption;
  HWND owner = nullptr;
  UINT type = 0;
  // Shown for real but failed (no desktop to show it on, say): the error
  // MessageBoxA left.
  bool notShown = false;
  DWORD notShownError = 0;
};

// Redirects a module's MessageBoxA for as long as it lives. Boxes are
// recorded in order; with showReal they are also shown as real boxes.
class MessageBoxCapture {
 public:
  explicit MessageBoxCapture(HMODULE module, bool showReal = false);
  MessageBoxCapture(const MessageBoxCapture&) = delete;
  MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

  bool active() const { return redirect_.active(); }
  const std::vector<CapturedBox>& boxes() const { return boxes_; }
  void clear() { boxes_.clear(); }

  // Called with each box while it is open. An installer's window stays live
  // under a box with no owner, so its message loop may deliver the next
  // events to the plug-in from there: the action may do the same.
  using WhileOpen = std::function<void(const CapturedBox& box)>;
  void whileOpen(WhileOpen action) { whileOpen_ = std::move(action); }

 private:
  static int WINAPI replacement(HWND owner, LPCSTR text, LPCSTR caption,
                                UINT type);

  ActiveHooks<MessageBoxCapture> active_{this};
  bool showReal_;
  std::vector<CapturedBox> boxes_;
  WhileOpen whileOpen_;
  ImportRedirect redirect_;  // last: undone before anything it uses goes
};

}  // namespace pxhost
