// Guards that must keep the Stop hook silent although the sentinel's version
// differs from the tool's: no perch for the host run, a Stop hook already
// active, and the echo-commune guard. Each leaves the sentinel byte-identical.

#include <cstdint>
#include <string>
#include <utility>

#include "fixtures/changelog.h"
#include "fixtures/hook_run.h"
#include "fixtures/mismatch_home.h"
#include "fixtures/perch_scan.h"
#include "fixtures/sandbox.h"
#include "fixtures/sentinel.h"
#include "scenarios/run_checks.h"
#include "suite/case_marker.h"
#include "suite/check.h"
#include "runner/decode.h"
#include "tool/spool.h"
#include "runner/tool_command.h"
#include "tool/commands.h"

namespace scenarios {

namespace {

std::string mismatch_sentinel(const std::filesystem::path& home) {
  fixtures::make_mismatch_home(home);
  return suite::require(fixtures::read_sentinel(home));
}

// The mismatch home a guard is tried in, and its sentinel before the run.
struct GuardedHome {
  fixtures::Sandbox box{fixtures::kToolVersion};
  std::string before = mismatch_sentinel(box.home());
};

}  // namespace

VC_CASE(no_perch_skips_emission);
void no_perch_skips_emission() {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  fixtures::write_changelog(home);
  fixtures::write_sentinel(home, "1.10.9");
  const std::string before = suite::require(fixtures::read_sentinel(home));

  const runner::ToolOutput output = fixtures::run_hook_idle(home, "{}");

  check_quiet_exit(output, "no-perch must produce no stdout; got: ");
  // Whatever perches the tool made for itself must hold no block either,
  // whatever their names: each is counted through the path the listing gave.
  fixtures::for_each_perch_directory(home, [](const std::filesystem::path& perch) {
    suite::check_eq(tool::count_version_change_rows_at(perch), std::int64_t{0},
                    "no-perch case must not create any version-change spool row (found one at " +
                        runner::display_form(perch) + ")");
  });
  check_sentinel_unchanged(home, before, "sentinel must be unchanged when perch absent");
}

VC_CASE(stop_hook_active_skips_emission);
void stop_hook_active_skips_emission() {
  const GuardedHome guarded;
  const auto& home = guarded.box.home();

  const runner::ToolOutput output = fixtures::run_hook_idle(home, R"({"session_id":"test-session","stop_hook_active":true})");

  check_nothing_delivered(output, home, guarded.before,
                          {"stop_hook_active must produce no stdout; got: ",
                           "stop_hook_active must short-circuit before spool enqueue (Pitfall 4)",
                           "sentinel must be unchanged"});
}

VC_CASE(vesk_echo_commune_guard_skips_emission);
void vesk_echo_commune_guard_skips_emission() {
  const GuardedHome guarded;
  const auto& home = guarded.box.home();

  // Set after hook_idle_command removed it: the later change wins, so the
  // tool sees "1". The command is handed over and dies with the run.
  runner::ToolCommand command = tool::hook_idle_command(home, fixtures::kToolVersion);
  command.env("VESK_ECHO_COMMUNE", "1");
  const runner::ToolOutput output = fixtures::run_hook(std::move(command), fixtures::kSessionPayload);

  check_nothing_delivered(output, home, guarded.before,
                          {"guard must produce no stdout; got: ", "guard must skip spool enqueue",
                           "guard runs BEFORE mismatch check + sentinel write — sentinel must be unchanged"});
}

}  // namespace scenarios
