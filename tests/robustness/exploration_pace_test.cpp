// The generated case's pace line (exploration_pace.h): a turn on a
// held-open standard input is left out of both sides of the time a turn,
// the line says so, and what it says reads back as it was.

#include <gtest/gtest.h>

#include "robustness/run/exploration_pace.h"

namespace {

using robustness::PaceFigures;

TEST(ExplorationPace, AWaitedTurnIsLeftOutOfBothSidesOfTheTimeATurn) {
  // 101 turns; one of them waited 3 s on its input, 2.9 s of it in the tool.
  const PaceFigures f{100, 101, 3.5, 3.1, {1, 3.0, 2.9}};
  EXPECT_EQ(f.turns_timed(), 100u);
  EXPECT_NEAR(f.tool_ms_a_turn(), 2.0, 1e-9);
  EXPECT_NEAR(f.around_ms_a_turn(), 3.0, 1e-9);
  EXPECT_NEAR(*f.around_over_tool(), 1.5, 1e-9);
  EXPECT_EQ(robustness::pace_text(f),
            "100 homes and 101 turns in 3.500 s (28.6 homes/s, 28.9 turns/s), 3.100 s of it in the tool (88.6%); "
            "leaving out 1 turn on a held-open standard input (3.000 s, 2.900 s in the tool): 3.00 ms around the "
            "tool's 2.00 ms a turn (1.50×)");
}

TEST(ExplorationPace, WithNoneWaitedTheLineNamesNoneLeftOut) {
  const PaceFigures f{100, 236, 1.975, 0.934, {}};
  EXPECT_EQ(robustness::pace_text(f),
            "100 homes and 236 turns in 1.975 s (50.6 homes/s, 119.5 turns/s), 0.934 s of it in the tool (47.3%): "
            "4.41 ms around the tool's 3.96 ms a turn (1.11×)");
}

TEST(ExplorationPace, WithNoTurnTimedThereIsNoRatio) {
  const PaceFigures all_waited{1, 2, 6.1, 6.0, {2, 6.1, 6.0}};
  EXPECT_FALSE(all_waited.around_over_tool());
  EXPECT_EQ(robustness::pace_text(all_waited),
            "1 homes and 2 turns in 6.100 s (0.2 homes/s, 0.3 turns/s), 6.000 s of it in the tool (98.4%); leaving "
            "out 2 turns on a held-open standard input (6.100 s, 6.000 s in the tool)");
  EXPECT_FALSE((PaceFigures{0, 0, 0.01, 0, {}}.around_over_tool()));
}

TEST(ExplorationPace, TheLineReadsBackAsItWas) {
  for (const PaceFigures& f : {PaceFigures{100, 101, 3.5, 3.1, {1, 3.0, 2.9}}, PaceFigures{100, 236, 1.975, 0.934, {}},
                               PaceFigures{3, 7, 0.25, 0.125, {2, 0.5, 0.25}}}) {
    const std::optional<PaceFigures> back = robustness::parse_pace_text(robustness::pace_text(f));
    ASSERT_TRUE(back) << robustness::pace_text(f);
    EXPECT_EQ(back->homes, f.homes);
    EXPECT_EQ(back->turns, f.turns);
    EXPECT_DOUBLE_EQ(back->wall_seconds, f.wall_seconds);
    EXPECT_DOUBLE_EQ(back->tool_seconds, f.tool_seconds);
    EXPECT_EQ(back->waited.turns, f.waited.turns);
    EXPECT_DOUBLE_EQ(back->waited.wall_seconds, f.waited.wall_seconds);
    EXPECT_DOUBLE_EQ(back->waited.tool_seconds, f.waited.tool_seconds);
  }
  EXPECT_FALSE(robustness::parse_pace_text("tool time: 0.934 s of 2.101 s"));
}

}  // namespace
