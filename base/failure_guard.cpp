#include "base/failure_guard.h"

#include <windows.h>

namespace pxps {

void showFailureBox(const char* text, const char* caption) noexcept {
  MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace pxps
