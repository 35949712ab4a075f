#pragma once
// One Stop-hook turn for the current input (input_trace.h), in a stage the case has set up (normally
// the mismatch of fixtures/mismatch_home.h, then spoiled), and what must hold for every
// input, however hostile:
//   - the run ends within the time limit, exits 0, stdout quiet;
//   - the frame holds (frame.h): only the sentinel and the matched perch's
//     spool changed (rows appended, the old ones as they were), besides
//     files of the tool's own, and nothing outside the home;
//   - when the tool made files of its own, a further turn with the same
//     input holds to all of that and makes no new path in the home.
// What the first turn delivered, and what a further turn did on its own,
// are handed back for the case's own checks: each turn is judged by the
// state it found.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "robustness/judging/expectation.h"
#include "robustness/stage/stage.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"

namespace robustness {

// What one turn did: version-change rows added (all perches together) and
// the sentinel's bytes before and after it.
struct TurnEffect {
  std::int64_t rows_added = 0;
  std::optional<std::string> sentinel_before;
  std::optional<std::string> sentinel_after;
};

struct WatchedRun {
  runner::ToolOutput output;
  std::int64_t rows_added = 0;  // version-change rows, all perches together
  std::optional<std::string> sentinel_before;
  std::optional<std::string> sentinel_after;  // before any further turn
  std::optional<TurnEffect> further;          // the further turn, when there was one
};

WatchedRun watched_run(const Stage& stage, std::string_view payload);
// The same with a command of the caller's (built on the stage's hook command).
WatchedRun watched_run(const Stage& stage, std::string_view payload, runner::ToolCommand command);
// The same where the perches the payload matches are others than the self
// perch: their spools (none: no perch may change).
WatchedRun watched_run(const Stage& stage, std::string_view payload, runner::ToolCommand command,
                       const std::vector<std::filesystem::path>& matched_spools);

// Either the block was delivered (one new row, the sentinel now holding the
// new version) or nothing was, and the sentinel is byte-identical so that
// the next turn delivers it.
void expect_delivered_or_sentinel_unchanged(const Stage& stage, const WatchedRun& turn);

// The block was delivered: "the block must be delivered; got: N
// version-change rows", and the sentinel holds the new version.
void expect_delivered(const Stage& stage, const WatchedRun& turn);

// "N version-change rows", as the checks on rows show what they found.
std::string rows_text(std::int64_t rows);

// What a sentinel without a usable version makes of the turn: "a first
// install must queue nothing and record the new version; got: ...".
void expect_first_install(const Stage& stage, const WatchedRun& turn);

}  // namespace robustness
