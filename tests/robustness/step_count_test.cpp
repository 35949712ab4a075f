// The step count read from a block (step_count.h): only a whole number in
// the element counts, so a block with a garbled count cannot pass for one.

#include <gtest/gtest.h>

#include <optional>

#include "robustness/judging/step_count.h"

namespace {

TEST(StepCount, OnlyAWholeNumberInTheElementCounts) {
  const struct {
    const char* body;
    std::optional<long long> count;
  } cases[] = {
      {"<a><step_count>5</step_count></a>", 5},
      {"<step_count>12</step_count><step_count>1</step_count>", 12},
      {"<step_count></step_count>", std::nullopt},
      {"<step_count>1x</step_count>", std::nullopt},
      {"<step_count> 1</step_count>", std::nullopt},
      {"<step_count>1", std::nullopt},
      {"no element", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(robustness::step_count_in(c.body), c.count) << c.body;
}

}  // namespace
