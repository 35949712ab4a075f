#include "robustness/frame/frame_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("change " + std::to_string(i));
  return lines;
}

// The generated case and every other case give a frame's changes in this
// one form.
TEST(ViolationsText, GivesTenChangesALineEachAndCountsTheRest) {
  EXPECT_EQ(robustness::violations_text({}), "");
  EXPECT_EQ(robustness::violations_text(numbered(1)), "change 1");
  EXPECT_EQ(robustness::violations_text(numbered(2)), "change 1\n  also change 2");
  std::string ten = "change 1";
  for (int i = 2; i <= 10; ++i) ten += "\n  also change " + std::to_string(i);
  EXPECT_EQ(robustness::violations_text(numbered(10)), ten);
  EXPECT_EQ(robustness::violations_text(numbered(13)), ten + "\n  … and 3 more");
}

}  // namespace
