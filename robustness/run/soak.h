#pragma once
// How long the cases that repeat themselves go on, and the seed of the
// killed runs, from the environment:
//
//   VESK_ROBUSTNESS_SOAK  a whole factor from 1 to 1000 for the rounds of
//                         the concurrent cases and the number of kills (default 1)
//   VESK_ROBUSTNESS_SEED  the seed of the kill delays and of the generated
//                         homes (default 20261220)
//   VESK_ROBUSTNESS_EXPLORE  how many homes the generated case tries
//                         (1 to 1,000,000; default kDefaultExplore)
//
// A value that is not a whole number in range ends the case and says so.

#include <cstdint>

namespace robustness {

inline constexpr const char* kSoakVariable = "VESK_ROBUSTNESS_SOAK";
inline constexpr const char* kSeedVariable = "VESK_ROBUSTNESS_SEED";
inline constexpr const char* kExploreVariable = "VESK_ROBUSTNESS_EXPLORE";
inline constexpr std::uint64_t kDefaultSeed = 20261220;
inline constexpr unsigned kDefaultExplore = 500;

unsigned soak_factor();
std::uint64_t robustness_seed();
unsigned explore_count();

}  // namespace robustness
