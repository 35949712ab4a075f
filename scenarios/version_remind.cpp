// `vesk version-remind VERSION`: validates its one positional argument and
// rewrites the sentinel to it. These runs set a smaller environment than the
// Stop hook: CLAUDE_PLUGIN_ROOT and TAV_OVERRIDE_PKG_VERSION reach the tool
// only through the sandbox's guard, and no VESK_ variable is removed.

#include <optional>
#include <string>
#include <string_view>

#include "fixtures/fixture_values.h"
#include "fixtures/path_presence.h"
#include "fixtures/sandbox.h"
#include "fixtures/sentinel.h"
#include "scenarios/text.h"
#include "suite/case_marker.h"
#include "suite/check.h"
#include "toolkit/shown_text.h"
#include "runner/run.h"
#include "tool/run.h"
#include "runner/tool_command.h"
#include "tool/commands.h"

namespace scenarios {

namespace {

constexpr std::string_view kRunFailure = "vesk version-remind subprocess";

}  // namespace

VC_CASE(version_remind_missing_arg_exits_nonzero);
void version_remind_missing_arg_exits_nonzero() {
  fixtures::Sandbox box(std::nullopt);
  const auto& home = box.home();
  const runner::ToolCommand command = tool::version_remind_command(home, std::nullopt);
  const runner::ToolOutput output = tool::run(command, kRunFailure);

  suite::check(!output.success(),
               "missing positional arg must make the command-line argument parser end the run with a non-zero "
               "exit status; got: " +
                   output.status_text());
  suite::check(output.stderr_total() != 0,
               "the command-line argument parser must write usage or an error to stderr when the positional arg "
               "is missing; stderr was empty");
}

VC_CASE(version_remind_non_semver_exits_1);
void version_remind_non_semver_exits_1() {
  fixtures::Sandbox box(std::nullopt);
  const auto& home = box.home();
  const runner::ToolCommand command = tool::version_remind_command(home, "not-a-version");
  // Looked for in every byte of standard error, not only the kept part.
  runner::StreamSearch semver("semver");
  const runner::ToolOutput output = tool::run(command, kRunFailure, semver);
  const std::string stderr_shown = output.stderr_shown();

  suite::check_eq(output.exit_code().value_or(-1), 1, "non-semver arg must exit 1; stderr=" + stderr_shown);
  suite::check(semver.found(), "stderr must mention `semver`; got: " + stderr_shown);
  // Nothing at all may stand there: a file of any bytes, or a link.
  suite::check(!fixtures::anything_at(home / fixtures::kSentinelName), "sentinel must not be written on validation failure");
}

VC_CASE(version_remind_rollback_round_trip);
void version_remind_rollback_round_trip() {
  fixtures::Sandbox box(fixtures::kToolVersion);
  const auto& home = box.home();
  fixtures::write_sentinel(home, "1.10.10");
  const runner::ToolCommand command = tool::version_remind_command(home, "1.10.9");
  const runner::ToolOutput output = tool::run(command, kRunFailure);

  suite::check(output.success(), "exit non-zero: " + output.status_text());
  const std::string sentinel = suite::require(fixtures::read_sentinel(home), "sentinel must exist");
  suite::check(contains(sentinel, R"("version":"1.10.9")"), "sentinel rolled back to 1.10.9; got: " + toolkit::shown_text(sentinel));
}

}  // namespace scenarios
