// Stop-hook runs with nothing to report: the tool must stay silent, queue
// nothing, and treat a missing or unusable sentinel as a first install.

#include <string>

#include "fixtures/changelog.h"
#include "fixtures/hook_run.h"
#include "fixtures/perch.h"
#include "fixtures/sandbox.h"
#include "fixtures/sentinel.h"
#include "scenarios/run_checks.h"
#include "scenarios/text.h"
#include "suite/case_marker.h"
#include "suite/check.h"
#include "toolkit/shown_text.h"

namespace scenarios {

namespace {

// A perch for the host run, so a tool that wrongly saw a change would find
// somewhere to queue a block, and the changelog in the plug-in root.
void write_perch_and_changelog(const std::filesystem::path& home) {
  // Leaves the sentinel out on purpose: each scenario writes the one it needs, or none for a first
  // install. Call it before the run, since the hook looks for both at that time.
  fixtures::make_perch(home, "test-vesk");
  fixtures::write_changelog(home);
}

// A home whose sentinel is `raw`, not a version record, run as a first
// install: the messages name the sentinel as `what`; `garbage`, where given,
// must be gone from the rewritten sentinel.
void first_install_over(std::string_view raw, const std::string& what, std::string_view garbage = {}) {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  write_perch_and_changelog(home);
  fixtures::write_sentinel_raw(home, raw);

  const runner::ToolOutput output = fixtures::run_hook_idle(home, fixtures::kSessionPayload);

  check_quiet_exit(output, what + " must NOT trigger stdout (hotfix-260517-6om); got: ");
  check_no_row(home, what + " must not enqueue a version-change row");
  const std::string sentinel = sentinel_with_new_version(
      home, "sentinel must be rewritten", "sentinel must be silently rewritten to current version; got: ");
  if (garbage.empty()) return;
  suite::check(!contains(sentinel, garbage), "rewritten sentinel must not retain garbage; got: " + toolkit::shown_text(sentinel));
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

  check_nothing_delivered(output, home, before,
                          {"match must produce no stdout (hotfix-260517-6om); got: ",
                           "match must not enqueue a version-change row", "sentinel must be unchanged"});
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
  check_no_row(home, "first-install must not enqueue version-change rows");
  sentinel_with_new_version(home, "sentinel must be created; perch dir exists? stderr=" + stderr_shown +
                                      " stdout=" + stdout_shown,
                            "sentinel must contain current version; got: ");
}

VC_CASE(malformed_sentinel_treated_as_first_install);
void malformed_sentinel_treated_as_first_install() {
  first_install_over(R"j({"version":"$(echo pwned)"})j", "malformed sentinel", "$(echo pwned)");
  first_install_over("not-json-at-all-just-garbage", "malformed JSON sentinel");
}

}  // namespace scenarios
