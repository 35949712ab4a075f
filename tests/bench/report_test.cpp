#include "bench/report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/hook_paths.h"
#include "tests/bench/goal_verdict.h"
#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

using bench::Role;
using bench_test::verdict;

// As the driver makes them: a tool figure is named after its path.
bench::Figure timed(Role role, std::string_view path, std::size_t perches, std::vector<double> samples) {
  bench::Figure figure{role == Role::tool ? std::string(path) : "reference", role, std::string(path), perches, {},
                       bench::PreparedSpawn(runner::ToolCommand("/bin/true")), "", {}};
  figure.samples = std::move(samples);
  return figure;
}

// A median of `median`, with one run far off that a mean would follow.
std::vector<double> around(double median) { return {median, median, 1000 * median}; }

struct GoalCase {
  const char* name;
  double factor;     // each figure this many times its goal
  bool limit_failed; // the limit figure has a problem and no numbers
  const char* limit_verdict;
  const char* other_verdict;  // growth and suite
};
using GoalsTest = test_support::NamedRows<GoalCase>;

// The met/missed column of the README's bench table, from the medians.
TEST_P(GoalsTest, AGoalIsMetUpToItsLineAndNotMeasuredWithoutFigures) {
  const GoalCase& c = GetParam();
  const bench::HookPath& path = bench::hook_paths().front();
  const std::size_t most = 10000;
  bench::BenchResults results;
  results.perch_counts = {1, most};
  const double tool_one = 0.002 * path.goal * c.factor;
  results.figures.push_back(timed(Role::floor, "", 0, around(0.001)));
  results.figures.push_back(timed(Role::tool, path.name, 1, around(tool_one)));
  results.figures.push_back(timed(Role::limit, path.name, 1, around(0.002)));
  results.figures.push_back(timed(Role::tool, path.name, most, around(tool_one * bench::kGrowthGoal * c.factor)));
  if (c.limit_failed) results.figures[2].problem = "exit status: 1";
  results.suite.wall_seconds = around(0.01 * bench::kSixteenGoal * c.factor);
  results.suite.reported_wall_seconds = results.suite.wall_seconds;
  results.suite.tool_seconds = around(0.01);

  std::ostringstream out;
  bench::print_report(out, results);
  const std::string report = out.str();
  EXPECT_EQ(verdict(report, std::string(path.name) + ", 1 perch, within "), c.limit_verdict) << report;
  EXPECT_EQ(verdict(report, std::string(path.name) + ": 10,000 perches within "), c.other_verdict) << report;
  EXPECT_EQ(verdict(report, "suite within "), c.other_verdict) << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoalsTest,
                         testing::Values(GoalCase{"under", 0.99, false, "met |", "met |"},
                                         GoalCase{"over", 1.01, false, "**missed** |", "**missed** |"},
                                         GoalCase{"limit_failed", 0.99, true, "not measured |", "met |"}),
                         test_support::row_name);

}  // namespace
