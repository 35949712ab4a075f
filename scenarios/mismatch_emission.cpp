// The mismatch path: the sentinel records an older version, a perch exists
// for the session, and the Stop hook must queue the version-change block in
// the perch's spool (never on standard output) and rewrite the sentinel.

#include <cstdint>
#include <string>

#include "fixtures/changelog.h"
#include "fixtures/hook_run.h"
#include "fixtures/mismatch_home.h"
#include "fixtures/perch.h"
#include "fixtures/sandbox.h"
#include "fixtures/sentinel.h"
#include "scenarios/text.h"
#include "suite/case_marker.h"
#include "suite/check.h"
#include "toolkit/shown_text.h"
#include "tool/spool.h"

namespace scenarios {

VC_CASE(single_step_mismatch_emits_block);
void single_step_mismatch_emits_block() {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  fixtures::make_mismatch_home(home);

  const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

  suite::check(output.success(), "exit non-zero: " + output.status_text());
  suite::check(output.stdout_quiet(),
               "Stop hook must produce no stdout (transport changed to spool, hotfix-260517-6om); got: " +
                   output.stdout_shown());
  const std::string body = suite::require(tool::spool_version_change_body(home, "test-vesk"),
                                          "version-change message must be in spool");
  suite::check(contains(body, "<tav-version-changelog>"), "got: " + toolkit::shown_text(body));
  suite::check(contains(body, "<old>1.10.9</old>"), "got: " + toolkit::shown_text(body));
  suite::check(contains(body, "<new>1.10.10</new>"), "got: " + toolkit::shown_text(body));
  suite::check(contains(body, "<step_count>1</step_count>"), "got: " + toolkit::shown_text(body));
  const std::string sentinel = suite::require(fixtures::read_sentinel(home), "sentinel must still exist");
  suite::check(contains(sentinel, "1.10.10"), "sentinel must be rewritten to NEW version; got: " + toolkit::shown_text(sentinel));
}

VC_CASE(multi_step_mismatch_emits_block_with_step_count);
void multi_step_mismatch_emits_block_with_step_count() {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  fixtures::make_perch(home, "test-vesk");
  fixtures::write_changelog(home);
  fixtures::write_sentinel(home, "1.10.5");

  const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

  suite::check(output.success(), "exit non-zero: " + output.status_text());
  suite::check(output.stdout_quiet(),
               "Stop hook must produce no stdout (hotfix-260517-6om); got: " + output.stdout_shown());
  const std::string body = suite::require(tool::spool_version_change_body(home, "test-vesk"),
                                          "version-change message must be in spool");
  suite::check(contains(body, "<step_count>5</step_count>"), "expected step_count=5; got: " + toolkit::shown_text(body));
}

VC_CASE(step_count_floors_to_one_when_changelog_missing_new_entry);
void step_count_floors_to_one_when_changelog_missing_new_entry() {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  fixtures::make_perch(home, "test-vesk");
  fixtures::write_changelog_text(home, fixtures::kOneEntryChangelog);
  fixtures::write_sentinel(home, "1.10.9");

  const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

  suite::check(output.success(), "exit non-zero: " + output.status_text());
  const std::string body = suite::require(tool::spool_version_change_body(home, "test-vesk"),
                                          "version-change message must be in spool");
  suite::check(contains(body, "<step_count>1</step_count>"), "step_count must floor to 1 (defect 1); got: " + toolkit::shown_text(body));
  suite::check(!contains(body, "<step_count>0</step_count>"),
               "step_count must NEVER render 0 for a real transition; got: " + toolkit::shown_text(body));
  suite::check_eq(tool::count_version_change_rows(home, "test-vesk"), std::int64_t{1},
                  "exactly one version-change row expected");
}

VC_CASE(stop_hook_produces_no_stdout_on_mismatch);
void stop_hook_produces_no_stdout_on_mismatch() {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  fixtures::make_mismatch_home(home);

  const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

  suite::bare_check(output.success(), "output.status.success()");
  suite::check(output.stdout_quiet(),
               "Stop hook must produce empty stdout on mismatch (hotfix-260517-6om transport); got: " +
                   output.stdout_shown());
  const std::string sentinel = suite::require(fixtures::read_sentinel(home));
  suite::bare_check(contains(sentinel, "1.10.10"), "sentinel.contains(\"1.10.10\")");
}

}  // namespace scenarios
