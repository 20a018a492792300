#include "tests/support/expect_box.h"

#include <gtest/gtest.h>

namespace pxtest {

void expectOneBox(const std::vector<pxhost::CapturedBox>& boxes,
                  const std::string& caption, const std::string& text) {
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, caption);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].type, 0u);
}

}  // namespace pxtest
