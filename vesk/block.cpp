/*
 * Fills one fixed template with the versions, step count and dates of a version change.
 * render_block copies the template from left to right and swaps in values on the way, and the
 * reference printer feeds it from a scanned sample changelog. transition_marks repeats the
 * template's old and new tags by hand, so a change to those lines has to be made in both places.
 */
#include "vesk/block.h"

#include <array>
#include <utility>

#include "vesk/changelog.h"

namespace vesk {

const std::string_view kBlockTemplate =
    "<tav-version-changelog>\n"
    "<old>{old}</old>\n"
    "<old_date>{old_date}</old_date>\n"
    "<new>{new}</new>\n"
    "<new_date>{new_date}</new_date>\n"
    "<step_count>{step_count}</step_count>\n"
    "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>\n"
    "vesk was updated from {old} to {new} since the user last saw it. "
    "Ask the user whether they want to hear what changed, offering exactly these three choices: "
    "\"Yes, full changelog\", \"Yes, highlights only\", \"Skip\".\n"
    "If they choose \"Yes, full changelog\" or \"Yes, highlights only\", "
    "read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md and summarise its entries after {old} up to and including {new}: "
    "every change for the full changelog, only the most notable ones for the highlights.\n"
    "If they choose \"Skip\", go on without mentioning it again.\n"
    "</tav-version-changelog>\n";

std::string render_block(const BlockValues& values) {
  // Kept in a named string because fills holds only views, which must stay valid through the loop.
  const std::string steps = std::to_string(values.step_count);
  const std::array<std::pair<std::string_view, std::string_view>, 5> fills{{
      {"{old}", values.old_version},
      {"{new}", values.new_version},
      {"{step_count}", steps},
      {"{old_date}", values.old_date},
      {"{new_date}", values.new_date},
  }};
  std::string out;
  // Only a capacity guess: each version stands three times in the template, and the string grows
  // if needed.
  out.reserve(kBlockTemplate.size() + 4 * (values.old_version.size() + values.new_version.size()));
  std::string_view rest = kBlockTemplate;
  while (!rest.empty()) {
    const std::size_t brace = rest.find('{');
    // Without another brace, find gives npos and substr takes the whole remainder, so the loop can
    // stop after this.
    out += rest.substr(0, brace);
    if (brace == std::string_view::npos) break;
    rest.remove_prefix(brace);
    bool filled = false;
    for (const auto& [placeholder, value] : fills) {
      // The closing brace is part of each placeholder, so {old} does not match at {old_date} and
      // the order of fills does not matter.
      if (rest.starts_with(placeholder)) {
        out += value;
        rest.remove_prefix(placeholder.size());
        filled = true;
        break;
      }
    }
    if (!filled) {
      // An unknown brace is copied as text, and stepping past it keeps the loop from finding it
      // again.
      out += '{';
      rest.remove_prefix(1);
    }
  }
  return out;
}

// The closing tags make the match exact: the mark for 1.10.1 is not found in a block for 1.10.10.
std::array<std::string, 2> transition_marks(std::string_view old_version, std::string_view new_version) {
  return {"<old>" + std::string(old_version) + "</old>", "<new>" + std::string(new_version) + "</new>"};
}

void print_canonical_block_reason_for_reference(std::ostream& out) {
  // The six-entry changelog the suite writes, so that the printer goes
  // through the same step counting and date lookup as hook-idle.
  static constexpr std::string_view kSixEntryChangelog =
      "# Changelog\n\n"
      "## [1.10.10] - 2026-05-16\n\n- Multi-step test entry for 1.10.10.\n\n"
      "## [1.10.9] - 2026-05-15\n\n- Entry for 1.10.9.\n\n"
      "## [1.10.8] - 2026-05-14\n\n- Entry for 1.10.8.\n\n"
      "## [1.10.7] - 2026-05-13\n\n- Entry for 1.10.7.\n\n"
      "## [1.10.6] - 2026-05-12\n\n- Entry for 1.10.6.\n\n"
      "## [1.10.5] - 2026-05-11\n\n- Entry for 1.10.5.\n";
  constexpr std::string_view kOld = "1.10.9", kNew = "1.10.10";
  const ChangelogSpan span = scan_changelog(kSixEntryChangelog, kOld, kNew);
  // The strings from value_or live until the end of this statement, so the views in BlockValues
  // stay valid while render_block runs.
  out << render_block({kOld, kNew, span.step_count, span.old_date.value_or(std::string(kUnknownDate)),
                       span.new_date.value_or(std::string(kUnknownDate))});
}

}  // namespace vesk
