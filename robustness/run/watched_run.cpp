/*
 * Runs the hook on a payload in a stage and records what the turn did to the version-change rows
 * and the sentinel, while a frame watch checks its other writes. Exit code, silence and frame are
 * checked during the run itself; the expect_ functions then judge the recorded effect. A turn that
 * made files of the tool's own is followed by a second one with the same input, kept in the result
 * as `further`.
 */
#include "robustness/run/watched_run.h"

#include "fixtures/fixture_values.h"
#include "fixtures/perch_scan.h"
#include "robustness/frame/frame_watch.h"
#include "robustness/judging/sentinel_check.h"

namespace robustness {

namespace {

void expect_new_sentinel(const std::optional<std::string>& sentinel) {
  expect(kContract, whole_sentinel_version(sentinel) == fixtures::kToolVersion,
         "the sentinel must hold the new version once the block is delivered", sentinel_shown(sentinel));
}

// The same input once more: what the tool keeps for itself must not grow.
TurnEffect further_turn(const Stage& stage, std::string_view payload, runner::ToolCommand command,
                        const std::vector<std::filesystem::path>& matched_spools) {
  FrameRules rules = hook_rules(matched_spools);
  // The first turn may create the tool's own files, this one may not: that is how growth on a
  // repeated input shows.
  rules.new_own_files = false;
  TurnEffect effect;
  // The sentinel and rows are read before the watch is made and again after it has been checked,
  // so the suite's own reads stay outside the watched stretch.
  effect.sentinel_before = sentinel_bytes(stage.home());
  const std::int64_t rows_before = fixtures::version_change_rows_in_all_perches(stage.home());
  FrameWatch frame(stage, std::move(rules));
  {
    const InputScope again = InputScope::within(", a further turn");
    const runner::ToolOutput output = run_hook_for(std::move(command), payload);
    expect_exit_0(output);
    expect_quiet(output);
  }
  frame.expect_kept();
  effect.rows_added = fixtures::version_change_rows_in_all_perches(stage.home()) - rows_before;
  effect.sentinel_after = sentinel_bytes(stage.home());
  return effect;
}

// Delivered (one row, the sentinel holding the new version) or nothing,
// the sentinel byte-identical, in the state this turn found.
void delivered_or_unchanged(const TurnEffect& turn) {
  expect(kContract, turn.rows_added <= 1, "exactly one version-change row expected", std::to_string(turn.rows_added));
  if (turn.rows_added == 1) {
    expect_new_sentinel(turn.sentinel_after);
    return;
  }
  expect(kContract, turn.sentinel_after == turn.sentinel_before, "sentinel must be unchanged when the block could not be delivered",
         sentinel_shown(turn.sentinel_after));
}

}  // namespace

std::string rows_text(std::int64_t rows) { return std::to_string(rows) + " version-change rows"; }

WatchedRun watched_run(const Stage& stage, std::string_view payload) {
  return watched_run(stage, payload, stage.hook_command());
}

WatchedRun watched_run(const Stage& stage, std::string_view payload, runner::ToolCommand command) {
  // Unless the caller names others, the stage's own spool is the only one passed as matched.
  return watched_run(stage, payload, std::move(command), {self_spool(stage.home())});
}

WatchedRun watched_run(const Stage& stage, std::string_view payload, runner::ToolCommand command,
                       const std::vector<std::filesystem::path>& matched_spools) {
  const auto& home = stage.home();
  // Rows are counted as a difference, so a home may already hold some: 3 before and 4 after is one
  // row added.
  const std::int64_t rows_before = fixtures::version_change_rows_in_all_perches(home);
  WatchedRun turn;
  turn.sentinel_before = sentinel_bytes(home);

  FrameWatch frame(stage, hook_rules(matched_spools));
  // The command is not moved here, because a further turn may need it below.
  turn.output = run_hook_for(command, payload);
  expect_exit_0(turn.output);
  expect_quiet(turn.output);
  const bool made_own_files = frame.expect_kept();
  turn.rows_added = fixtures::version_change_rows_in_all_perches(home) - rows_before;
  turn.sentinel_after = sentinel_bytes(home);
  // `further` stays empty when no own files were made, so judges must test it before use. The
  // further turn takes its own baseline, and its rows are not added to this turn's.
  if (made_own_files) turn.further = further_turn(stage, payload, std::move(command), matched_spools);
  return turn;
}

// The first turn is judged before the scope is opened, so that only failures of the second are
// named as a further turn. Each is held against the state it found itself: after a delivery, a
// second turn that adds no row must leave the new sentinel as it is.
void expect_delivered_or_sentinel_unchanged(const Stage&, const WatchedRun& turn) {
  delivered_or_unchanged({turn.rows_added, turn.sentinel_before, turn.sentinel_after});
  if (!turn.further) return;
  const InputScope again = InputScope::within(", a further turn");
  delivered_or_unchanged(*turn.further);
}

// Stricter than the check above: a turn that adds no row fails even if the sentinel is unchanged.
// Only the first turn is looked at.
void expect_delivered(const Stage&, const WatchedRun& turn) {
  expect(kContract, turn.rows_added == 1, "the block must be delivered", rows_text(turn.rows_added));
  expect_new_sentinel(turn.sentinel_after);
}

// Both checks share one message, so the value shown, a row count or the sentinel, tells which of
// them failed.
void expect_first_install(const Stage&, const WatchedRun& turn) {
  constexpr std::string_view kFirstInstall = "a first install must queue nothing and record the new version";
  expect(kContract, turn.rows_added == 0, kFirstInstall, rows_text(turn.rows_added));
  expect(kContract, whole_sentinel_version(turn.sentinel_after) == fixtures::kToolVersion, kFirstInstall,
         "sentinel " + sentinel_shown(turn.sentinel_after));
}

}  // namespace robustness
