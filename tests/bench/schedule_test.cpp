/*
 * Checks the three decisions behind a benchmark schedule: how many more runs each figure gets from
 * the time left, in what order a round visits the figures, and which rounds a figure with fewer
 * runs takes part in. The planning tests give costs and runs done as plain numbers, so nothing is
 * timed here. The ordering and spacing tests depend only on the listed figures and the round
 * number.
 */
#include "bench/schedule.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

// Every figure has the same name, so only role, path and perch count can tell a tool's matching
// limit from another.
bench::Figure figure(bench::Role role, std::string path = "", std::size_t perches = 0) {
  return bench::Figure{"figure", role, std::move(path), perches, {},
                       bench::PreparedSpawn(runner::ToolCommand("/bin/true")), "", {}};
}

std::vector<bench::Figure> figures(std::size_t n) {
  std::vector<bench::Figure> all;
  for (std::size_t i = 0; i < n; ++i) all.push_back(figure(bench::Role::reference));
  return all;
}

bench::ScheduleOptions options(std::size_t min_runs, std::size_t max_runs) {
  bench::ScheduleOptions o;
  o.min_runs = min_runs;
  o.max_runs = max_runs;
  return o;
}

// Entry i of cost, done and expected belongs to figure i, so the three need equal lengths. Costs
// are seconds per run, and expected counts the runs still to make, not the total: 290 done under a
// maximum of 300 leaves 10.
struct PlanCase {
  const char* name;
  std::vector<double> cost;
  std::vector<std::size_t> done;
  double seconds;
  std::size_t min_runs, max_runs;
  std::vector<std::size_t> expected;
};
using PlanRunsTest = test_support::NamedRows<PlanCase>;

TEST_P(PlanRunsTest, SharesTheTimeCheapestFirstWithinTheBounds) {
  const PlanCase& c = GetParam();
  EXPECT_EQ(bench::plan_runs(figures(c.cost.size()), c.cost, c.done, c.seconds, options(c.min_runs, c.max_runs)),
            c.expected);
}

// Shares round down to whole runs: 300 cheap runs take 0.3 s of 10 s, and the 9.7 s left buys 9
// runs at 1 s. A cost of 0 counts as unmeasured and takes nothing from the others' time.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRunsTest,
    testing::Values(
        PlanCase{"equal_costs_equal_shares", {1, 1, 1}, {0, 0, 0}, 30, 0, 300, {10, 10, 10}},
        // The cheap one stops at its most runs; what it leaves goes to the
        // costly one (9.7 s at 1 s a run).
        PlanCase{"cheap_leaves_time_to_costly", {1, 0.001}, {0, 0}, 10, 0, 300, {9, 300}},
        PlanCase{"all_at_most_when_time_is_ample", {0.001, 0.002}, {0, 0}, 100, 15, 300, {300, 300}},
        // Fewest runs even when they overrun the time; the clock stops the rounds.
        PlanCase{"at_least_min_runs", {10, 10}, {0, 0}, 1, 15, 300, {15, 15}},
        PlanCase{"no_time_left_still_min_runs", {1}, {0}, 0, 15, 300, {15}},
        PlanCase{"runs_done_count_against_both_bounds", {1, 1}, {290, 20}, 1000, 15, 300, {10, 280}},
        PlanCase{"min_runs_already_done", {10}, {15}, 1, 15, 300, {0}},
        PlanCase{"min_over_max_keeps_max", {10}, {0}, 1, 50, 20, {20}},
        // A figure that reached its most takes no share of the time.
        PlanCase{"finished_figure_takes_no_share", {1, 1}, {300, 0}, 20, 0, 300, {0, 20}},
        PlanCase{"unmeasured_cost_gets_most", {0, 1}, {0, 0}, 10, 0, 300, {300, 10}}),
    test_support::row_name);

TEST(PlanRuns, AFigureWithAProblemGetsNoRunsAndNoShare) {
  std::vector<bench::Figure> all = figures(2);
  // The problem outweighs even the minimum of 15 runs. The healthy figure then gets all 20 s, so
  // 20 runs instead of the 10 an equal split would give.
  all[0].problem = "exit status: 1";
  EXPECT_EQ(bench::plan_runs(all, {1, 1}, {0, 0}, 20, options(15, 300)), (std::vector<std::size_t>{0, 20}));
}

TEST(RoundOrder, EvenRoundsKeepTheListedOrderAndOddRoundsSwapEachToolWithItsLimit) {
  using bench::Role;
  std::vector<bench::Figure> all{figure(Role::floor),
                                 figure(Role::tool, "quiet", 1),     // 1, 2: a pair
                                 figure(Role::limit, "quiet", 1),
                                 figure(Role::tool, "quiet", 100),   // 3: its limit has another count
                                 figure(Role::limit, "quiet", 1),
                                 figure(Role::tool, "mismatch", 1),  // 5: its limit has another path
                                 figure(Role::limit, "quiet", 1),
                                 figure(Role::tool, "mismatch", 100),  // 7, 8: a pair, then a lone limit
                                 figure(Role::limit, "mismatch", 100),
                                 figure(Role::limit, "mismatch", 100),
                                 figure(Role::limit, "first", 1),  // 10, 11: a limit before its tool
                                 figure(Role::tool, "first", 1)};
  const std::vector<std::size_t> listed{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Only a tool directly followed by a limit of the same path and perch count trades places, here
  // 1 with 2 and 7 with 8. The second limit at 9 stays, since its tool is already paired.
  const std::vector<std::size_t> swapped{0, 2, 1, 3, 4, 5, 6, 8, 7, 9, 10, 11};
  EXPECT_EQ(bench::round_order(all, 0), listed);
  EXPECT_EQ(bench::round_order(all, 1), swapped);
  EXPECT_EQ(bench::round_order(all, 2), listed);
  // A later odd round shows that the swap follows parity and is not special to round 1.
  EXPECT_EQ(bench::round_order(all, 7), swapped);
  EXPECT_TRUE(bench::round_order({}, 1).empty());
}

TEST(RunsInRound, ExactlyRunsOfTheRoundsEvenlySpaced) {
  // Covers every run count from none to all rounds, for up to 40 rounds.
  for (std::size_t rounds = 1; rounds <= 40; ++rounds) {
    for (std::size_t runs = 0; runs <= rounds; ++runs) {
      std::vector<std::size_t> chosen;
      for (std::size_t round = 0; round < rounds; ++round) {
        if (bench::runs_in_round(round, runs, rounds)) chosen.push_back(round);
      }
      ASSERT_EQ(chosen.size(), runs) << runs << " of " << rounds;
      // Gaps between chosen rounds differ by at most one.
      std::size_t shortest = rounds, longest = 0;
      for (std::size_t i = 1; i < chosen.size(); ++i) {
        // Three runs in ten rounds may have gaps of 3 and 4, but not 2 and 4.
        shortest = std::min(shortest, chosen[i] - chosen[i - 1]);
        longest = std::max(longest, chosen[i] - chosen[i - 1]);
      }
      // With fewer than two chosen rounds there is no gap: longest stays 0 and shortest stays at
      // rounds, so the unsigned subtraction would wrap to a huge value.
      if (chosen.size() > 1) {
        EXPECT_LE(longest - shortest, 1u) << runs << " of " << rounds;
      }
    }
  }
}

}  // namespace
