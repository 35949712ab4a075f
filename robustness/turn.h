#pragma once
// One Stop-hook turn for an input, in a stage the case has set up (normally
// the mismatch of setting.h, then spoiled), and what must hold for every
// input, however hostile:
//   - the run ends within the time limit, exits 0, stdout quiet;
//   - nothing outside the home is created or changed;
//   - the rows of other senders in the self perch's spool, where it could
//     be read before, are byte-identical afterwards.
// What the turn delivered is handed back for the case's own checks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "robustness/expectation.h"
#include "robustness/stage.h"
#include "tool/tool_command.h"
#include "tool/tool_output.h"

namespace robustness {

struct Turn {
  tool::ToolOutput output;
  std::int64_t rows_added = 0;  // version-change rows, all perches together
  std::optional<std::string> sentinel_before;
};

Turn watched_turn(const Input& input, const Stage& stage, std::string_view payload);
// The same with a command of the caller's (built on the stage's hook command).
Turn watched_turn(const Input& input, const Stage& stage, std::string_view payload, tool::ToolCommand command);

// Either the block was delivered (one new row, the sentinel now holding the
// new version) or nothing was, and the sentinel is byte-identical so that
// the next turn delivers it.
void expect_delivered_or_sentinel_unchanged(const Input& input, const Stage& stage, const Turn& turn);

// The block was delivered: "the block must be delivered; got: N
// version-change rows", and the sentinel holds the new version.
void expect_delivered(const Input& input, const Stage& stage, const Turn& turn);

// "N version-change rows", as the checks on rows show what they found.
std::string rows_text(std::int64_t rows);

// What a sentinel without a usable version makes of the turn: "a first
// install must queue nothing and record the new version; got: ...".
void expect_first_install(const Input& input, const Stage& stage, const Turn& turn);

}  // namespace robustness
