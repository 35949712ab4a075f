#pragma once
// Runs every figure in interleaved rounds, so that whatever the machine does
// meanwhile (another build, a frequency change) falls on all figures alike
// and their ratios stay put. A short warm-up measures what a run of each
// figure costs; the runs are then planned so that the whole timing takes
// the budget, cheap figures up to their most runs and the time they leave
// to the costly ones. The machine's speed changes under other load, so the
// plan is kept to the clock: once the budget is spent the rounds stop, and
// time left over is planned anew with the costs measured so far.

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

// Warms every figure up (those runs are discarded), then runs it. A figure
// whose run fails gets its problem set and takes no further part. Gives the
// seconds the timed rounds took.
double run_interleaved(std::vector<Figure>& figures, const ScheduleOptions& options);

// How many of each figure's runs to make within `seconds`, by what a run
// of each costs (set-up included): cheapest first, each an equal share of
// what the cheaper ones left, at most max_runs - done, and at least
// min_runs - done while the time lasts. A figure with a problem gets none.
std::vector<std::size_t> plan_runs(const std::vector<Figure>& figures, const std::vector<double>& cost,
                                   const std::vector<std::size_t>& done, double seconds,
                                   const ScheduleOptions& options);

// The order of the figures in a round. What ran just before a run shows in
// its time (caches, the disk), so a tool figure and its limit, listed one
// after the other, swap places every other round: both then follow the
// same figures equally often.
std::vector<std::size_t> round_order(const std::vector<Figure>& figures, std::size_t round);

// Whether a figure of `runs` runs spread over `rounds` rounds runs in
// round `round`: exactly `runs` of the rounds say yes, evenly spaced.
bool runs_in_round(std::size_t round, std::size_t runs, std::size_t rounds);

}  // namespace bench
