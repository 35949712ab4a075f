#pragma once
// Failure messages that name the input which broke a case, the current
// one of input_trace.h:
//
//   <kind> "<label>": <expectation>; got: <seen>
//   payload "deep nesting (100,000 levels)": stdout must be quiet; got: ...
//
// The expectation phrases are stable: the broken-tool matrix matches them.

#include <string>
#include <string_view>

#include "robustness/judging/input_trace.h"
#include "runner/stream_search.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"
#include "suite/check.h"
#include "toolkit/failure.h"

namespace robustness {

// `<kind> "<label>": <expectation>; got: <seen>`.
std::string expected_text(std::string_view expectation, std::string_view seen);
// The suite's message check (suite/check.h) in that form.
inline void expect(bool condition, std::string_view expectation, std::string_view seen) {
  suite::check(condition, [&] { return expected_text(expectation, seen); });
}
// Ends the case with `<kind> "<label>": <message>`, for a message that has
// nothing to show.
[[noreturn]] void fail_plain(std::string_view message);

// A text read back (a sentinel, a block) as a message shows a tool's
// output: decoded, and cut after kShownBytes with a note of the rest.
std::string shown(std::string_view bytes);

// "exit status must be 0; got: <status>" (with the tool's stderr, shown).
void expect_exit_0(const runner::ToolOutput& output);
// "stdout must be quiet; got: <stdout>".
void expect_quiet(const runner::ToolOutput& output);

// Runs `run`, prefixing a failure it ends the case with by the input's name.
template <class Run>
auto with_input(Run&& run) -> decltype(run()) {
  try {
    return run();
  } catch (const toolkit::Failure& failure) {
    toolkit::fail(named() + failure.text());
  }
}

// Runs `command` (payload set by the caller), prefixing a run failure, such
// as the time limit, with the input's name.
runner::ToolOutput run_for(const runner::ToolCommand& command, std::string_view failure_message,
                           runner::StreamSearch* stderr_search = nullptr);
// The same for a Stop-hook run with `payload`, as fixtures::run_hook makes it.
runner::ToolOutput run_hook_for(runner::ToolCommand command, std::string_view payload);

}  // namespace robustness
