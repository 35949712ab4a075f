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
//   VESK_ROBUSTNESS_BUDGET  the generated case's wall time in whole
//                         seconds (1 to 10,000,000; default
//                         kBudgetPerHome times the homes to try)
//
// A value that is not a whole number in range ends the case and says so.

#include <chrono>
#include <cstdint>

namespace robustness {

inline constexpr const char* kSoakVariable = "VESK_ROBUSTNESS_SOAK";
inline constexpr const char* kSeedVariable = "VESK_ROBUSTNESS_SEED";
inline constexpr const char* kExploreVariable = "VESK_ROBUSTNESS_EXPLORE";
inline constexpr std::uint64_t kDefaultSeed = 20261220;
inline constexpr const char* kBudgetVariable = "VESK_ROBUSTNESS_BUDGET";
// A file of one example to run alone (robustness/run/example_memory.h).
inline constexpr const char* kExampleVariable = "VESK_ROBUSTNESS_EXAMPLE";
inline constexpr unsigned kDefaultExplore = 500;
// A default run takes about 30 ms a home; twenty times that leaves room
// for a slow tool, for shrinking, and for one run into the time limit.
inline constexpr std::chrono::milliseconds kBudgetPerHome{600};

unsigned soak_factor();
std::uint64_t robustness_seed();
unsigned explore_count();
std::chrono::seconds explore_budget(unsigned homes);

}  // namespace robustness
