#pragma once
// Runs every figure in interleaved rounds, so that whatever the machine does
// meanwhile (another build, a frequency change) falls on all figures alike
// and their ratios stay put. A short warm-up measures each figure's cost;
// a costly figure then runs in fewer, evenly spread rounds so that the
// whole run keeps to its time budget.

#include <cstddef>
#include <vector>

#include "bench/figure.h"

namespace bench {

struct ScheduleOptions {
  std::size_t warmup_runs = 5;  // per figure, discarded
  std::size_t min_runs = 15;
  std::size_t max_runs = 300;
  double budget_seconds = 60;   // for all timed runs together, set-up included
};

struct RoundPlan {
  std::vector<std::size_t> runs;  // per figure
  std::size_t rounds = 0;
  double seconds = 0;  // what the rounds will take, by the warm-up's costs
};

// Warms every figure up (those runs are discarded) and plans its runs. A
// figure whose run fails gets its problem set and takes no further part.
RoundPlan plan_rounds(std::vector<Figure>& figures, const ScheduleOptions& options);

// Fills each figure's samples as planned.
void run_rounds(std::vector<Figure>& figures, const RoundPlan& plan);

// The order of the figures in a round. What ran just before a run shows in
// its time (caches, the disk), so a tool figure and its limit, listed one
// after the other, swap places every other round: both then follow the
// same figures equally often.
std::vector<std::size_t> round_order(const std::vector<Figure>& figures, std::size_t round);

// Whether a figure of `runs` runs spread over `rounds` rounds runs in
// round `round`: exactly `runs` of the rounds say yes, evenly spaced.
bool runs_in_round(std::size_t round, std::size_t runs, std::size_t rounds);

}  // namespace bench
