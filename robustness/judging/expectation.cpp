/*
 * Turns failed checks and failed runs into failures that name the current input and, where one
 * applies, the rule broken. Runs go through with_input, which catches a toolkit::Failure and
 * passes it to fail_named to be worded and classified. The checks on a finished run's output go
 * through expect, which builds its text with expected_text.
 */
#include "robustness/judging/expectation.h"

#include <utility>

#include "fixtures/hook_run.h"
#include "runner/run.h"
#include "tool/run.h"
#include "runner/shown_output.h"
#include "suite/case_context.h"
#include "toolkit/failure.h"

namespace robustness {

std::string expected_text(std::string_view expectation, std::string_view seen) {
  return named() + std::string(expectation) + "; got: " + std::string(seen);
}

void fail_plain(const Rule& rule, std::string_view message) {
  if (judged(rule)) fail_under(rule, named() + std::string(message));
}

// Goes by the wording of the failure text. If either phrase changes where it is made, a time-out
// is taken for an ordinary failure and loses its rule.
bool is_time_out(std::string_view run_failure) {
  return run_failure.find(": timed out after ") != std::string_view::npos ||
         run_failure.find("still held its output open after ") != std::string_view::npos;
}

// A failure that already carries rules keeps them and gains just the input's name. One without
// rules that is no time-out stays without. A time-out is put under the rule that
// RunEndRule::current() gives on this thread.
void fail_named(const toolkit::Failure& failure) {
  if (!failure.rules().empty()) throw toolkit::Failure(named() + failure.text(), failure.rules());
  if (!is_time_out(failure.text())) toolkit::fail(named() + failure.text());
  const Rule& rule = RunEndRule::current();
  if (!judged(rule)) {
    suite::skip_case("the run did not end, and " + std::string(rule.ours) + " is a rule of ours that " +
                     kRulesVariable + "=contract leaves out");
  }
  fail_under(rule, named() + failure.text());
}

std::string shown(std::string_view bytes) { return runner::shown_output(bytes, bytes.size()); }

void expect_exit_0(const runner::ToolOutput& output) {
  expect(kContract, output.success(), "exit status must be 0",
         output.status_text() + "; stderr: " + output.stderr_shown());
}

void expect_quiet(const runner::ToolOutput& output) {
  expect(kContract, output.stdout_quiet(), "stdout must be quiet", output.stdout_shown());
}

runner::ToolOutput run_for(const runner::ToolCommand& command, std::string_view failure_message,
                           runner::StreamSearch* stderr_search) {
  return with_input([&] { return tool::run(command, failure_message, tool::run_time_limit(), stderr_search); });
}

runner::ToolOutput run_hook_for(runner::ToolCommand command, std::string_view payload) {
  return with_input([&] { return fixtures::run_hook(std::move(command), payload); });
}

}  // namespace robustness
