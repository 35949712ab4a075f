#include "robustness/judging/expectation.h"

#include <utility>

#include "fixtures/hook_run.h"
#include "runner/run.h"
#include "tool/run.h"
#include "runner/shown_output.h"
#include "toolkit/failure.h"

namespace robustness {

std::string expected_text(std::string_view expectation, std::string_view seen) {
  return named() + std::string(expectation) + "; got: " + std::string(seen);
}

void fail_plain(std::string_view message) { toolkit::fail(named() + std::string(message)); }

std::string shown(std::string_view bytes) { return runner::shown_output(bytes, bytes.size()); }

void expect_exit_0(const runner::ToolOutput& output) {
  expect(output.success(), "exit status must be 0",
         output.status_text() + "; stderr: " + output.stderr_shown());
}

void expect_quiet(const runner::ToolOutput& output) {
  expect(output.stdout_quiet(), "stdout must be quiet", output.stdout_shown());
}

runner::ToolOutput run_for(const runner::ToolCommand& command, std::string_view failure_message,
                           runner::StreamSearch* stderr_search) {
  return with_input([&] { return tool::run(command, failure_message, tool::run_time_limit(), stderr_search); });
}

runner::ToolOutput run_hook_for(runner::ToolCommand command, std::string_view payload) {
  return with_input([&] { return fixtures::run_hook(std::move(command), payload); });
}

}  // namespace robustness
