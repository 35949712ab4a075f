#include "robustness/frame/frame_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/env_guard.h"
#include "toolkit/failure.h"

namespace {

using robustness::Violation;

std::vector<Violation> numbered(int count, const robustness::Rule& rule = robustness::ours::kNothingElseChanges) {
  std::vector<Violation> lines;
  for (int i = 1; i <= count; ++i) lines.push_back({"change " + std::to_string(i), rule});
  return lines;
}

const std::string kOurs = robustness::rule_tag(robustness::ours::kNothingElseChanges);

// The generated case and every other case give a frame's changes in this
// one form: the first line's rule after it.
TEST(ViolationsText, GivesTenChangesALineEachAndCountsTheRest) {
  EXPECT_EQ(robustness::violations_text({}), "");
  EXPECT_EQ(robustness::violations_text(numbered(1)), "change 1" + kOurs);
  EXPECT_EQ(robustness::violations_text(numbered(2)), "change 1" + kOurs + "\n  also change 2");
  std::string ten = "change 1" + kOurs;
  for (int i = 2; i <= 10; ++i) ten += "\n  also change " + std::to_string(i);
  EXPECT_EQ(robustness::violations_text(numbered(10)), ten);
  EXPECT_EQ(robustness::violations_text(numbered(13)), ten + "\n  … and 3 more");
}

// A line of another rule than the first's says its own; the contract's come
// first, and under the contract alone ours are left out.
TEST(ViolationsText, ALineOfAnotherRuleNamesItsOwnAndTheContractsComeFirst) {
  std::vector<Violation> mixed = numbered(1);
  mixed.push_back({"rows changed", robustness::kContract});
  const std::vector<Violation> sorted = robustness::judged_first(mixed);
  ASSERT_EQ(sorted.size(), 2u);
  EXPECT_EQ(robustness::violations_text(sorted), "rows changed (the contract's rule)\n  also change 1" + kOurs);
  const toolkit::EnvGuard contract(robustness::kRulesVariable, "contract");
  EXPECT_EQ(robustness::violations_text(robustness::judged_first(mixed)), "rows changed (the contract's rule)");
}

// The failure names every rule its text shows, each once, the contract's
// first, for the JSON stream and the JUnit report.
TEST(ViolationsText, TheFailureNamesEachRuleItShowsOnce) {
  const toolkit::EnvGuard all(robustness::kRulesVariable, std::nullopt);
  std::vector<Violation> lines = numbered(2);
  lines.push_back({"rows changed", robustness::kContract});
  lines.push_back({"a new path", robustness::ours::kBoundedOwnFiles});
  std::vector<toolkit::RuleLabel> rules;
  try {
    robustness::expect_no_violations(lines);
  } catch (const toolkit::Failure& failure) {
    rules = failure.rules();
  }
  const std::vector<toolkit::RuleLabel> expected{
      {"contract", ""},
      {"ours", std::string(robustness::ours::kNothingElseChanges.ours)},
      {"ours", std::string(robustness::ours::kBoundedOwnFiles.ours)},
  };
  EXPECT_EQ(rules, expected);
}

}  // namespace
