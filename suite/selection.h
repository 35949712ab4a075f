#pragma once
// Which trials a run covers: the name filters (union), --skip, --exact and
// the ignored-case choice, applied in registry order, and of those the
// shard's share (shard.h). Cases of other shards count as filtered out, so
// the shards' summaries add up to one run's.

#include <cstddef>
#include <vector>

#include "suite/harness_options.h"
#include "suite/trial.h"

namespace suite {

struct Selection {
  std::vector<const Trial*> trials;  // registry order
  std::size_t filtered_out = 0;
};

Selection select_trials(Registry registry, const HarnessOptions& options);

// Whether a selected trial is run, or only reported as ignored.
bool runs(const Trial& trial, const HarnessOptions& options);

}  // namespace suite
