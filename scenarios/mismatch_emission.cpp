// The mismatch path: the sentinel records an older version, a perch exists
// for the session, and the Stop hook must queue the version-change block in
// the perch's spool (never on standard output) and rewrite the sentinel.

#include <cstdint>
#include <string>
#include <string_view>

#include "fixtures/changelog.h"
#include "fixtures/hook_run.h"
#include "fixtures/perch.h"
#include "fixtures/sandbox.h"
#include "fixtures/sentinel.h"
#include "scenarios/mismatch_run.h"
#include "scenarios/run_checks.h"
#include "scenarios/text.h"
#include "suite/case_marker.h"
#include "suite/check.h"
#include "toolkit/shown_text.h"
#include "tool/spool.h"

namespace scenarios {

// The smallest real transition, 1.10.9 to 1.10.10, followed through to both of its effects: the
// block in the spool and the rewritten sentinel.
VC_CASE(single_step_mismatch_emits_block);
void single_step_mismatch_emits_block() {
  const MismatchRun run;

  check_quiet_success(run.output(),
                      "Stop hook must produce no stdout (transport changed to spool, hotfix-260517-6om); got: ");
  const std::string body = queued_body(run.home(), "test-vesk", "version-change message must be in spool");
  for (const std::string_view piece :
       {"<tav-version-changelog>", "<old>1.10.9</old>", "<new>1.10.10</new>", "<step_count>1</step_count>"}) {
    check_body_holds(body, piece);
  }
  // An untouched sentinel fails here, since the text 1.10.9 does not contain 1.10.10.
  sentinel_with_new_version(run.home(), "sentinel must still exist",
                            "sentinel must be rewritten to NEW version; got: ");
}

// From 1.10.5 to 1.10.10 there are five steps: 1.10.6, 1.10.7, 1.10.8, 1.10.9 and 1.10.10.
VC_CASE(multi_step_mismatch_emits_block_with_step_count);
void multi_step_mismatch_emits_block_with_step_count() {
  const MismatchRun run("test-vesk", "1.10.5");

  check_quiet_success(run.output(), "Stop hook must produce no stdout (hotfix-260517-6om); got: ");
  const std::string body = queued_body(run.home(), "test-vesk", "version-change message must be in spool");
  // Both tags belong to the piece, so the number must match whole: a count of 15 or 50 would not
  // pass for 5.
  suite::check(contains(body, "<step_count>5</step_count>"), "expected step_count=5; got: " + toolkit::shown_text(body));
}

VC_CASE(step_count_floors_to_one_when_changelog_missing_new_entry);
void step_count_floors_to_one_when_changelog_missing_new_entry() {
  // The home is laid out by hand because this case needs its own one-entry changelog in place of
  // the one a mismatch home comes with. The versions still differ, so a block is due even where
  // the changelog yields no steps to count.
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  fixtures::make_perch(home, "test-vesk");
  fixtures::write_changelog_text(home, fixtures::kOneEntryChangelog);
  fixtures::write_sentinel(home, "1.10.9");

  const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

  suite::check(output.success(), "exit non-zero: " + output.status_text());
  const std::string body = queued_body(home, "test-vesk", "version-change message must be in spool");
  suite::check(contains(body, "<step_count>1</step_count>"), "step_count must floor to 1 (defect 1); got: " + toolkit::shown_text(body));
  // Not implied by the check before it: a body holding both a 1 and a 0 count would pass that one
  // and fail here.
  suite::check(!contains(body, "<step_count>0</step_count>"),
               "step_count must NEVER render 0 for a real transition; got: " + toolkit::shown_text(body));
  // Reading one body cannot show a duplicate, so the rows are counted as well; a second row for
  // the same transition fails.
  suite::check_eq(tool::count_version_change_rows(home, "test-vesk"), std::int64_t{1},
                  "exactly one version-change row expected");
}

// Looks only at the exit, standard output and the sentinel. The spool is left to the other
// mismatch cases, so this one still tells of stray output when queueing is what broke.
VC_CASE(stop_hook_produces_no_stdout_on_mismatch);
void stop_hook_produces_no_stdout_on_mismatch() {
  const MismatchRun run;

  check_quiet_exit(run.output(),
                   "Stop hook must produce empty stdout on mismatch (hotfix-260517-6om transport); got: ");
  const std::string sentinel = suite::require(fixtures::read_sentinel(run.home()));
  suite::bare_check(contains(sentinel, "1.10.10"), "sentinel.contains(\"1.10.10\")");
}

}  // namespace scenarios
