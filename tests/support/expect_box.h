#pragma once

#include <string>
#include <vector>

#include "host/message_box_capture.h"

namespace pxtest {

// Expects boxes to be exactly one box as the module shows them: this text
// and caption, no owner window, type 0 (MB_OK).
void expectOneBox(const std::vector<pxhost::CapturedBox>& boxes,
                  const std::string& caption, const std::string& text);

}  // namespace pxtest
