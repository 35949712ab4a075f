/*
 * Checks how a generated case's pace line is read back from a run's output, and how the time
 * around the tool, as a ratio to the time in it, is judged. The first two tests parse literal
 * output and compare the figures; the parameterized one fills in the runs itself, prints the
 * report and reads the verdict cell of the goal's row.
 */
#include "bench/generated_overhead.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bench/report.h"
#include "tests/bench/goal_verdict.h"

namespace {

using bench_test::verdict;

// Two lines give a tool time of 0.934 s, but with different totals: 2.101 s for the suite and
// 1.975 s for the case.
const char* const kOutput =
    "test generated_homes_follow_the_contract ... ok\n\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; "
    "19 filtered out; finished in 2.10s\ntool time: 0.934 s of 2.101 s\n"
    "generated_homes_follow_the_contract: 100 homes and 236 turns in 1.975 s (50.6 homes/s, 119.5 turns/s), "
    "0.934 s of it in the tool (47.3%): 4.41 ms around the tool's 3.96 ms a turn (1.11×)\n\n";

TEST(GeneratedOverhead, TheCasesLineGivesItsFigures) {
  const std::optional<bench::GeneratedPace> pace = bench::parse_generated_pace(kOutput);
  ASSERT_TRUE(pace);
  EXPECT_EQ(pace->homes, 100u);
  EXPECT_EQ(pace->turns, 236u);
  EXPECT_DOUBLE_EQ(pace->wall_seconds, 1.975);
  EXPECT_DOUBLE_EQ(pace->tool_seconds, 0.934);
  EXPECT_EQ(pace->waited.turns, 0u);
  // The suite's own total is not the case's line.
  EXPECT_FALSE(bench::parse_generated_pace("tool time: 0.934 s of 2.101 s\n"));
}

// A turn whose tool time is its time-out on a held-open input counts on
// neither side of the ratio the goal holds.
TEST(GeneratedOverhead, ATurnOnAHeldOpenInputIsLeftOutOfTheRatio) {
  const std::optional<bench::GeneratedPace> pace = bench::parse_generated_pace(
      "tool time: 3.563 s of 4.253 s\ngenerated_homes_follow_the_contract: 100 homes and 247 turns in 4.251 s (23.5 "
      "homes/s, 58.1 turns/s), 3.563 s of it in the tool (83.8%); leaving out 1 turn on a held-open standard input "
      "(3.031 s, 3.013 s in the tool): 2.99 ms around the tool's 2.24 ms a turn (1.33×)\n");
  ASSERT_TRUE(pace);
  EXPECT_EQ(pace->waited.turns, 1u);
  EXPECT_DOUBLE_EQ(pace->waited.wall_seconds, 3.031);
  EXPECT_DOUBLE_EQ(pace->waited.tool_seconds, 3.013);
  bench::GeneratedOverhead overhead;
  overhead.runs.push_back(*pace);
  // The held-open turn comes off both sums: 4.251 - 3.031 = 1.220 s of wall time and 3.563 - 3.013
  // = 0.550 s in the tool, a ratio of about 1.22.
  EXPECT_NEAR(*bench::generated_ratio(overhead), (1.220 - 0.550) / 0.550, 1e-9);
}

struct PaceCase {
  const char* name;
  double around_over_tool;  // of the middle run; the others far off either way
  bool failed;
  const char* verdict;
};
inline void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class GeneratedGoalTest : public testing::TestWithParam<PaceCase> {};

// The median of the runs' ratios against the goal's line.
TEST_P(GeneratedGoalTest, TheWorkAroundTheToolIsHeldToItsGoalByTheMedianRun) {
  const PaceCase& c = GetParam();
  bench::BenchResults results;
  for (const double ratio : {0.1, c.around_over_tool, 9.0}) {
    // With 1 s in the tool, a wall time of 1 + ratio gives the run that ratio. The outer runs
    // alone put a mean above 3, while the median stays the case's own value between 0.1 and 9.
    results.generated.runs.push_back(bench::GeneratedPace{100, 200, 1.0 * (1 + ratio), 1.0, {}});
  }
  // The runs stay filled in, so "not measured" has to come from the problem, not from a lack of
  // figures.
  if (c.failed) results.generated.problem = "the generated case reported no pace (exit status: 101)";
  std::ostringstream out;
  bench::print_report(out, results);
  EXPECT_EQ(verdict(out.str(), "generated homes: "), c.verdict) << out.str();
}

// The values are taken from the goal, 1% to either side, so the cases still straddle the line when
// the goal changes.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratedGoalTest,
                         testing::Values(PaceCase{"under", bench::kGeneratedGoal * 0.99, false, "met |"},
                                         PaceCase{"over", bench::kGeneratedGoal * 1.01, false, "**missed** |"},
                                         PaceCase{"failed", 0.5, true, "not measured |"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
