#pragma once
// Failure messages that name the input which broke a case:
//
//   <kind> "<label>": <expectation>; got: <seen>
//   payload "deep nesting (100,000 levels)": stdout must be quiet; got: ...
//
// The expectation phrases are stable: the broken-tool matrix matches them.

#include <string>
#include <string_view>

#include "runner/stream_search.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"
#include "toolkit/failure.h"

namespace robustness {

struct Input {
  std::string_view kind;  // payload, sentinel, spool, session id, ...
  std::string label;      // which one, in words
};

// `<kind> "<label>": ` on its own, for messages of another shape.
std::string named(const Input& input);

// Ends the case with `<kind> "<label>": <expectation>; got: <seen>`.
[[noreturn]] void fail_for(const Input& input, std::string_view expectation, std::string_view seen);
// Ends the case with `<kind> "<label>": <message>`, for a message that has
// nothing to show.
[[noreturn]] void fail_plain(const Input& input, std::string_view message);
inline void expect(bool condition, const Input& input, std::string_view expectation, std::string_view seen) {
  if (!condition) fail_for(input, expectation, seen);
}

// A text read back (a sentinel, a block) as a message shows a tool's
// output: decoded, and cut after kShownBytes with a note of the rest.
std::string shown(std::string_view bytes);

// "exit status must be 0; got: <status>" (with the tool's stderr, shown).
void expect_exit_0(const Input& input, const runner::ToolOutput& output);
// "stdout must be quiet; got: <stdout>".
void expect_quiet(const Input& input, const runner::ToolOutput& output);

// Runs `run`, prefixing a failure it ends the case with by the input's name.
template <class Run>
auto with_input(const Input& input, Run&& run) -> decltype(run()) {
  try {
    return run();
  } catch (const toolkit::Failure& failure) {
    toolkit::fail(named(input) + failure.text());
  }
}

// Runs `command` (payload set by the caller), prefixing a run failure, such
// as the time limit, with the input's name.
runner::ToolOutput run_for(const Input& input, const runner::ToolCommand& command, std::string_view failure_message,
                         runner::StreamSearch* stderr_search = nullptr);
// The same for a Stop-hook run with `payload`, as fixtures::run_hook makes it.
runner::ToolOutput run_hook_for(const Input& input, runner::ToolCommand command, std::string_view payload);

}  // namespace robustness
