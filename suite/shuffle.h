#pragma once
// The order of a shuffled run (--shuffle, --shuffle-seed N). The same seed
// gives the same order on every machine and build: the generator is
// mt19937_64, whose output the standard fixes, and the draws are made here
// rather than by std::shuffle, whose algorithm it leaves open.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace suite {

// A permutation of 0..count-1.
std::vector<std::size_t> shuffled_order(std::size_t count, std::uint64_t seed);

// A seed for a run given none, printed so that the run can be replayed.
std::uint64_t fresh_seed();

}  // namespace suite
