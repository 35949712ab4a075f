#pragma once
// The whole suite against the time it spends in tool runs. The suite is
// started as a user starts it, from the project root with
// --report-tool-time, and timed from outside; the time of its tool runs is
// what it reports after its summary.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// The suite's wall time, spawn to exit, within this many times its tool runs'.
inline constexpr double kSixteenGoal = 1.5;

struct ToolTime {
  double tool_seconds = 0;
  double wall_seconds = 0;
};

// The figures of the line "tool time: X s of Y s", or absent.
std::optional<ToolTime> parse_tool_time(std::string_view output);

struct SuiteRun {
  double wall_seconds = 0;  // spawn to exit, measured here
  ToolTime reported;        // what the suite said
  int wait_status = 0;
};

// Runs the suite once, from the project root, with --report-tool-time.
// Throws when it cannot be run or prints no tool time.
SuiteRun run_suite_once(const std::filesystem::path& suite, const std::filesystem::path& project_root);

struct SuiteOverhead {
  std::vector<double> wall_seconds;
  std::vector<double> tool_seconds;
  std::vector<double> reported_wall_seconds;  // the suite's own wall time
  std::size_t failing_runs = 0;  // runs whose exit status was not success
  std::string last_status;       // of a failing run
  std::string problem;           // why there are no figures, when there are none
};

SuiteOverhead measure_suite(const std::filesystem::path& suite, const std::filesystem::path& project_root,
                            std::size_t runs);

}  // namespace bench
