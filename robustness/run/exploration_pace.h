#pragma once
// How fast generated homes go: homes and turns a second, and how the time
// splits between the tool and the work around it (making the stage, the
// frame's snapshots, judging, removal). Noted for --report-tool-time
// (suite::note_time_report); started when made.

#include <chrono>
#include <cstddef>
#include <string>

namespace robustness {

class ExplorationPace {
 public:
  ExplorationPace() noexcept;

  // "500 homes and 1178 turns in 9.876 s (50.6 homes/s, 119.3 turns/s),
  // 4.357 s of it in the tool (44.1%): 4.69 ms around the tool's 3.70 ms a
  // turn (1.27×)"
  std::string text(std::size_t homes, std::size_t turns) const;
  void report(std::size_t homes, std::size_t turns) const;

 private:
  std::chrono::steady_clock::time_point start_;
  double tool_seconds_at_start_;
};

}  // namespace robustness
