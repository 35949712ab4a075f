#pragma once
// How fast generated homes go: homes and turns a second, and how the time
// splits between the tool and the work around it (making the stage, the
// frame's snapshots, judging, removal). Noted for --report-tool-time
// (suite::note_time_report); started when made.
//
// A turn whose standard input the suite holds open after the payload can
// end only by the tool's own time-out on it (3 s in our vesk): its tool time
// is a wait the suite imposes, not work, and one such turn would outweigh
// a hundred others. Such turns are left out of both sides of the time a
// turn, and the line says so; the totals keep them. The bench reads the
// line back with parse_pace_text, so that both count alike.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace robustness {

// The turns left out of the time a turn, as the groups they ran in took.
struct WaitedTurns {
  std::size_t turns = 0;
  double wall_seconds = 0;  // of their groups, judging and frames included
  double tool_seconds = 0;
};

// Counts one group of turns into `waited` when `counted`, from when it is
// made to when it goes, whichever way the group ends.
class WaitedGroup {
 public:
  WaitedGroup(WaitedTurns* waited, bool counted, std::size_t turns) noexcept;
  ~WaitedGroup();
  WaitedGroup(const WaitedGroup&) = delete;
  WaitedGroup& operator=(const WaitedGroup&) = delete;

 private:
  WaitedTurns* waited_;  // null when not counted
  std::size_t turns_;
  std::chrono::steady_clock::time_point start_;
  double tool_seconds_at_start_;
};

struct PaceFigures {
  std::size_t homes = 0;
  std::size_t turns = 0;    // all of them, the waited ones too
  double wall_seconds = 0;  // the exploration's
  double tool_seconds = 0;  // the part of it in tool runs
  WaitedTurns waited;       // included in the above

  std::size_t turns_timed() const { return turns - waited.turns; }
  // Per turn timed, in ms; 0 without one.
  double around_ms_a_turn() const;
  double tool_ms_a_turn() const;
  // Around over the tool's own, per turn timed; absent without tool time.
  std::optional<double> around_over_tool() const;
};

// "100 homes and 247 turns in 4.136 s (24.2 homes/s, 59.7 turns/s), 3.518 s
// of it in the tool (85.1%); leaving out 1 turn on a held-open standard
// input (3.009 s, 3.006 s in the tool): 2.50 ms around the tool's 2.08 ms a
// turn (1.20×)"
std::string pace_text(const PaceFigures& figures);
// The figures of the generated case's line in a suite's output (the line
// after "generated_homes_follow_the_contract: "), or absent.
std::optional<PaceFigures> parse_pace_text(std::string_view output);

class ExplorationPace {
 public:
  explicit ExplorationPace(const WaitedTurns& waited) noexcept;

  PaceFigures figures(std::size_t homes, std::size_t turns) const;
  void report(std::size_t homes, std::size_t turns) const;

 private:
  const WaitedTurns& waited_;  // counted as the exploration goes
  WaitedTurns waited_at_start_;
  std::chrono::steady_clock::time_point start_;
  double tool_seconds_at_start_;
};

}  // namespace robustness
