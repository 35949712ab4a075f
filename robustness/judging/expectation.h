#pragma once
// Failure messages that name the input which broke a case, the current
// one of input_trace.h:
//
//   <kind> "<label>": <expectation>; got: <seen><the rule's tag>
//   payload "deep nesting (100,000 levels)": stdout must be quiet; got: ... (the contract's rule)
//
// Every check names the rule it applies (rule.h); one of ours is not
// judged when the contract's are asked for alone. The expectation phrases
// are stable: the broken-tool matrix matches them.

#include <string>
#include <string_view>

#include "robustness/judging/input_trace.h"
#include "robustness/judging/rule.h"
#include "runner/stream_search.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"
#include "suite/check.h"
#include "toolkit/failure.h"

namespace robustness {

// `<kind> "<label>": <expectation>; got: <seen>`.
std::string expected_text(std::string_view expectation, std::string_view seen);
// The suite's message check (suite/check.h) in that form, under `rule`.
inline void expect(const Rule& rule, bool condition, std::string_view expectation, std::string_view seen) {
  if (!condition && judged(rule)) fail_under(rule, expected_text(expectation, seen));
}
// Ends the case with `<kind> "<label>": <message>` under `rule`, for a
// message that has nothing to show; returns where the rule is not judged.
void fail_plain(const Rule& rule, std::string_view message);

// A text read back (a sentinel, a block) as a message shows a tool's
// output: decoded, and cut after kShownBytes with a note of the rest.
std::string shown(std::string_view bytes);

// "exit status must be 0; got: <status>" (with the tool's stderr, shown).
void expect_exit_0(const runner::ToolOutput& output);
// "stdout must be quiet; got: <stdout>".
void expect_quiet(const runner::ToolOutput& output);

// Whether a run's failure is its time limit (or a process it left behind
// holding its output open past it).
bool is_time_out(std::string_view run_failure);

// Runs `run`, prefixing a failure it ends the case with by the input's name;
// a run into the time limit fails under RunEndRule::current(), and where
// that rule is not judged the row is skipped, since nothing of it is left
// to judge.
[[noreturn]] void fail_named(const toolkit::Failure& failure);
template <class Run>
auto with_input(Run&& run) -> decltype(run()) {
  try {
    return run();
  } catch (const toolkit::Failure& failure) {
    fail_named(failure);
  }
}

// Runs `command` (payload set by the caller), prefixing a run failure, such
// as the time limit, with the input's name.
runner::ToolOutput run_for(const runner::ToolCommand& command, std::string_view failure_message,
                           runner::StreamSearch* stderr_search = nullptr);
// The same for a Stop-hook run with `payload`, as fixtures::run_hook makes it.
runner::ToolOutput run_hook_for(runner::ToolCommand command, std::string_view payload);

}  // namespace robustness
