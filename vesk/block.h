#pragma once
// The version-change block: what hook-idle queues for the assistant when
// the plug-in's version moved since the user last saw it.
//
// One text template holds the whole block; render_block fills its
// placeholders {old}, {new}, {step_count}, {old_date} and {new_date} in a
// single pass, so a value that itself looks like a placeholder is never
// substituted again. The values are semantic versions, a decimal count and
// YYYY-MM-DD dates (or "unknown"): none of them can hold markup.
// $CLAUDE_PLUGIN_ROOT stands unexpanded on purpose: the block names the
// changelog for the assistant, whose own environment resolves it.

#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace vesk {

extern const std::string_view kBlockTemplate;

// Stands for a date no changelog heading gives.
inline constexpr std::string_view kUnknownDate = "unknown";

struct BlockValues {
  std::string_view old_version;
  std::string_view new_version;
  unsigned long long step_count = 1;
  std::string_view old_date = kUnknownDate;
  std::string_view new_date = kUnknownDate;
};

std::string render_block(const BlockValues& values);

// The pieces that mark a block as the one for this transition whatever its
// step count and dates: `<old>X</old>` and `<new>Y</new>`. A semantic
// version holds no '<', so no block for other versions contains both.
std::array<std::string, 2> transition_marks(std::string_view old_version, std::string_view new_version);

// The block exactly as hook-idle queues it for 1.10.9 -> 1.10.10 with the
// six-entry changelog (one step, dated 2026-05-15 and 2026-05-16): the
// source of tests/fixtures/version_changelog_block_reference.txt.
void print_canonical_block_reason_for_reference(std::ostream& out);

}  // namespace vesk
