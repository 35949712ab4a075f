/*
 * Runs the tool's hook once on a stage and judges it by comparing what was read before the run
 * with what is read after it. watched_turn makes the checks that hold for every input and returns
 * a Turn. The expect functions combine that Turn with the sentinel as it stands when they are
 * called, so call them before anything else alters the stage.
 */
#include "robustness/turn.h"

#include "robustness/sentinel_check.h"
#include "robustness/setting.h"
#include "robustness/spool_fixture.h"
#include "robustness/tree_snapshot.h"
#include "robustness/watch.h"
#include "scenarios/fixture_values.h"

namespace robustness {

namespace {

void expect_new_sentinel(const Input& input, const Stage& stage) {
  expect(whole_sentinel_version(stage.home()) == scenarios::kToolVersion, input,
         "the sentinel must hold the new version once the block is delivered", sentinel_shown(stage.home()));
}

}  // namespace

std::string rows_text(std::int64_t rows) { return std::to_string(rows) + " version-change rows"; }

Turn watched_turn(const Input& input, const Stage& stage, std::string_view payload) {
  return watched_turn(input, stage, payload, stage.hook_command());
}

Turn watched_turn(const Input& input, const Stage& stage, std::string_view payload, tool::ToolCommand command) {
  const auto& home = stage.home();
  // The values to compare against must all be read ahead of run_hook_for, since the run may change
  // what they describe.
  const TreeSnapshot before = snapshot_outside_home(stage);
  const std::optional<std::string> others_before = other_senders_rows(self_spool(home));
  const std::int64_t rows_before = version_change_rows_in_all_perches(home);
  Turn turn;
  turn.sentinel_before = sentinel_bytes(home);

  turn.output = run_hook_for(input, std::move(command), payload);

  expect_exit_0(input, turn.output);
  expect_quiet(input, turn.output);
  expect_nothing_outside_home(input, stage, before);
  if (others_before) {
    const std::optional<std::string> others_after = other_senders_rows(self_spool(home));
    // A spool that could be read before but not now leaves others_after absent, which is unequal
    // to others_before and so fails the check.
    expect(others_after == others_before, input, "rows of other senders must be byte-identical",
           others_after ? shown(*others_after) : std::string("the spool can no longer be read"));
  }
  // A difference, so that rows the case put in beforehand do not count: 2 before and 3 after give
  // 1.
  turn.rows_added = version_change_rows_in_all_perches(home) - rows_before;
  return turn;
}

void expect_delivered_or_sentinel_unchanged(const Input& input, const Stage& stage, const Turn& turn) {
  // Zero passes here as well; the sentinel comparison at the end then decides.
  expect(turn.rows_added <= 1, input, "exactly one version-change row expected", std::to_string(turn.rows_added));
  if (turn.rows_added == 1) {
    expect_new_sentinel(input, stage);
    return;
  }
  expect(sentinel_bytes(stage.home()) == turn.sentinel_before, input,
         "sentinel must be unchanged when the block could not be delivered", sentinel_shown(stage.home()));
}

void expect_delivered(const Input& input, const Stage& stage, const Turn& turn) {
  expect(turn.rows_added == 1, input, "the block must be delivered", rows_text(turn.rows_added));
  expect_new_sentinel(input, stage);
}

// Both checks carry the same message and differ in what they show as found: the row count or the
// sentinel.
void expect_first_install(const Input& input, const Stage& stage, const Turn& turn) {
  constexpr std::string_view kFirstInstall = "a first install must queue nothing and record the new version";
  expect(turn.rows_added == 0, input, kFirstInstall, rows_text(turn.rows_added));
  expect(whole_sentinel_version(stage.home()) == scenarios::kToolVersion, input, kFirstInstall,
         "sentinel " + sentinel_shown(stage.home()));
}

}  // namespace robustness
