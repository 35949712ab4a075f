// Stop-hook runs with nothing to report: the tool must stay silent, queue
// nothing, and treat a missing or unusable sentinel as a first install.

#include <cstdint>
#include <optional>
#include <string>

#include "fixtures/changelog.h"
#include "fixtures/hook_run.h"
#include "fixtures/perch.h"
#include "fixtures/sandbox.h"
#include "fixtures/sentinel.h"
#include "scenarios/text.h"
#include "suite/case_marker.h"
#include "suite/check.h"
#include "toolkit/shown_text.h"
#include "tool/spool.h"

namespace scenarios {

namespace {

// A perch for the host run, so a tool that wrongly saw a change would find
// somewhere to queue a block, and the changelog in the plug-in root.
void write_perch_and_changelog(const std::filesystem::path& home) {
  fixtures::make_perch(home, "test-vesk");
  fixtures::write_changelog(home);
}

}  // namespace

VC_CASE(sentinel_equal_no_emit);
void sentinel_equal_no_emit() {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  write_perch_and_changelog(home);
  fixtures::write_sentinel(home, "1.10.10");
  const std::string before = suite::require(fixtures::read_sentinel(home));

  const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

  suite::bare_check(output.success(), "output.status.success()");
  suite::check(output.stdout_quiet(),
               "match must produce no stdout (hotfix-260517-6om); got: " + output.stdout_shown());
  suite::check_eq(tool::count_version_change_rows(home, "test-vesk"), std::int64_t{0},
                  "match must not enqueue a version-change row");
  const std::string after = suite::require(fixtures::read_sentinel(home));
  suite::check_eq(before, after, "sentinel must be unchanged");
}

VC_CASE(first_install_silent_writes_sentinel);
void first_install_silent_writes_sentinel() {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  write_perch_and_changelog(home);

  const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);
  const std::string stdout_shown = output.stdout_shown();
  const std::string stderr_shown = output.stderr_shown();

  suite::check(output.success(), "exit non-zero: " + output.status_text() + " stderr=" + stderr_shown +
                                     " stdout=" + stdout_shown);
  suite::check(output.stdout_quiet(),
               "first-install must produce empty stdout (hotfix-260517-6om); got stdout: " + stdout_shown +
                   " stderr: " + stderr_shown);
  suite::check_eq(tool::count_version_change_rows(home, "test-vesk"), std::int64_t{0},
                  "first-install must not enqueue version-change rows");
  const std::string sentinel =
      suite::require(fixtures::read_sentinel(home), "sentinel must be created; perch dir exists? stderr=" +
                                                        stderr_shown + " stdout=" + stdout_shown);
  suite::check(contains(sentinel, "1.10.10"), "sentinel must contain current version; got: " + toolkit::shown_text(sentinel));
}

VC_CASE(malformed_sentinel_treated_as_first_install);
void malformed_sentinel_treated_as_first_install() {
  {
    fixtures::Sandbox box(fixtures::kToolVersion);
    const auto& home = box.home();
    write_perch_and_changelog(home);
    fixtures::write_sentinel_raw(home, R"j({"version":"$(echo pwned)"})j");

    const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

    suite::bare_check(output.success(), "output.status.success()");
    suite::check(output.stdout_quiet(),
                 "malformed sentinel must NOT trigger stdout (hotfix-260517-6om); got: " + output.stdout_shown());
    suite::check_eq(tool::count_version_change_rows(home, "test-vesk"), std::int64_t{0},
                    "malformed sentinel must not enqueue a version-change row");
    const std::string sentinel = suite::require(fixtures::read_sentinel(home), "sentinel must be rewritten");
    suite::check(contains(sentinel, "1.10.10"),
                 "sentinel must be silently rewritten to current version; got: " + toolkit::shown_text(sentinel));
    suite::check(!contains(sentinel, "$(echo pwned)"), "rewritten sentinel must not retain garbage; got: " + toolkit::shown_text(sentinel));
  }
  {
    fixtures::Sandbox box(fixtures::kToolVersion);
    const auto& home = box.home();
    write_perch_and_changelog(home);
    fixtures::write_sentinel_raw(home, "not-json-at-all-just-garbage");

    const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

    suite::bare_check(output.success(), "output.status.success()");
    suite::check(output.stdout_quiet(),
                 "malformed JSON sentinel must NOT trigger stdout (hotfix-260517-6om); got: " + output.stdout_shown());
    suite::check_eq(tool::count_version_change_rows(home, "test-vesk"), std::int64_t{0},
                    "malformed JSON sentinel must not enqueue a version-change row");
    const std::string sentinel = suite::require(fixtures::read_sentinel(home), "sentinel must be rewritten");
    suite::check(contains(sentinel, "1.10.10"),
                 "sentinel must be silently rewritten to current version; got: " + toolkit::shown_text(sentinel));
  }
}

}  // namespace scenarios
