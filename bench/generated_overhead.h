#pragma once
// The generated case against the tool it runs: the robustness suite's
// generated_homes_follow_the_contract, started from the project root with
// --report-tool-time and a given number of homes, reports how long its
// exploration took, how much of that was the tool's, and how many turns
// (tool runs) it made. What is not the tool's is the work around each turn:
// making the stage and the home, the frame's snapshots, judging, removal.
// A turn whose tool time is a wait the suite imposes is left out of both.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "robustness/run/exploration_pace.h"

namespace bench {

// The work around each turn within this many times the tool's own time.
inline constexpr double kGeneratedGoal = 1.0;
// Homes a measured run explores: a couple of seconds each.
inline constexpr unsigned kGeneratedHomes = 100;

inline constexpr std::string_view kGeneratedCase = "generated_homes_follow_the_contract";

// The case's own figures, read back from its line by the suite's own
// reader, so that the bench counts as the case does: the turns on a
// held-open standard input are left out of the time a turn.
using GeneratedPace = robustness::PaceFigures;

// The figures of the case's line under --report-tool-time ("NAME: 100 homes
// and 236 turns in 1.975 s (…), 0.934 s of it in the tool …"), or absent.
std::optional<GeneratedPace> parse_generated_pace(std::string_view output);

struct GeneratedOverhead {
  unsigned homes_asked = kGeneratedHomes;
  std::vector<GeneratedPace> runs;
  std::size_t failing_runs = 0;  // runs whose exit status was not success
  std::string last_status;       // of a failing run
  std::string problem;           // why there are no figures, when there are none
};

// The median over the runs of the time around the tool's per turn, over the
// tool's own (the turns left out, left out); absent without figures.
std::optional<double> generated_ratio(const GeneratedOverhead& overhead);

GeneratedOverhead measure_generated(const std::filesystem::path& suite, const std::filesystem::path& project_root,
                                    std::size_t runs, unsigned homes = kGeneratedHomes);

// Its table, for the report.
void print_generated(std::ostream& out, const GeneratedOverhead& overhead);

}  // namespace bench
