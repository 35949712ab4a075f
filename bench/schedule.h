#pragma once
// Runs every figure in interleaved rounds, so that whatever the machine does
// meanwhile (another build, a frequency change) falls on all figures alike
// and their ratios stay put. A short warm-up estimates each figure's cost;
// a costly figure then runs in fewer, evenly spread rounds so that the
// whole run keeps to its time budget.

#include <cstddef>
#include <vector>

#include "bench/figure.h"

namespace bench {

struct ScheduleOptions {
  std::size_t warmup_runs = 3;  // per figure, discarded
  std::size_t min_runs = 15;
  std::size_t max_runs = 300;
  double budget_seconds = 60;   // for all timed runs together, set-up included
};

// Fills each figure's samples. A figure whose run fails gets its problem set
// and takes no further part.
void run_interleaved(std::vector<Figure>& figures, const ScheduleOptions& options);

// Whether a figure of `runs` runs spread over `rounds` rounds runs in
// round `round`: exactly `runs` of the rounds say yes, evenly spaced.
bool runs_in_round(std::size_t round, std::size_t runs, std::size_t rounds);

}  // namespace bench
