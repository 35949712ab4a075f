#pragma once
// Homes and turn sequences from a seed: the same seed gives the same
// example on every machine (the generator draws from its own SplitMix64,
// never from std::uniform_*_distribution, whose results the standard
// library may change).

#include <cstdint>

#include "model/home.h"

namespace model {

struct Owners {
  std::uint64_t live;  // a process that outlives the turns (the suite's own)
  std::uint64_t dead;  // a process id no process has
};

Example generate(std::uint64_t seed, const Owners& owners);

// The seed of the example number `index` of a run with `seed`; the first
// is the run's seed itself, so that "seed N" alone replays an example.
std::uint64_t example_seed(std::uint64_t seed, std::uint64_t index);

}  // namespace model
