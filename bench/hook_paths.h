#pragma once
// The hook-idle paths the bench measures, one row each, and every goal the
// report holds the figures to. The driver times each row's path with vesk
// and with its limit program at every perch count, and the report compares
// the two. A new path is a row of hook_paths() (hook_paths.cpp) and, when
// no limit program fits it, a bench/<name>_limit.c of its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

class BenchHome;

// What one run of a path left behind, for the path's check. The run itself
// must already have succeeded with a quiet standard output.
struct PathOutcome {
  std::optional<std::string> sentinel_before;  // the sentinel's text after the set-up
  std::optional<std::string> sentinel_after;
  std::int64_t rows = 0;  // version-change rows the run added to the session's perch
};

struct HookPath {
  std::string_view name;  // the tool figure's name; its limit figure shares it
  // Untimed, before every run, of the tool and of the limit alike.
  void (*set_up)(const BenchHome& home);
  // What went wrong with the run, or an empty text.
  std::string (*check)(const PathOutcome& outcome);
  // The static C program doing only this path's unavoidable work:
  // bench_<stem>_limit, built from bench/<stem>_limit.c (bench/CMakeLists.txt).
  std::string_view limit;
  double goal;                        // the tool's median within this many times its limit's
  std::vector<std::size_t> goal_at;   // at these perch counts
};

// In the order measured and printed.
const std::vector<HookPath>& hook_paths();

// Each path with the most perches measured, within this many times itself
// with one perch.
inline constexpr double kGrowthGoal = 10.0;

}  // namespace bench
