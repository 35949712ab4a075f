/*
 * Runs the tool for one input and turns what goes wrong into a failure that begins with that
 * input's kind and label, so that a case looping over many inputs tells which one broke. The run
 * helpers come first, and the expectations then judge the output they return.
 */
#include "robustness/expectation.h"

#include "suite/failure.h"
#include "tool/decode.h"
#include "tool/run.h"

namespace robustness {

namespace {

constexpr std::size_t kShownBytes = 2000;

}  // namespace

std::string named(const Input& input) {
  return std::string(input.kind) + " \"" + input.label + "\": ";
}

void fail_for(const Input& input, std::string_view expectation, std::string_view seen) {
  suite::fail(named(input) + std::string(expectation) + "; got: " + std::string(seen));
}

std::string shown(std::string_view bytes) {
  // An output of exactly 2000 bytes is shown whole; one of 2001 is cut and followed by "(2001
  // bytes)".
  if (bytes.size() <= kShownBytes) return tool::decode_utf8(bytes);
  return tool::decode_utf8(bytes.substr(0, kShownBytes)) + "… (" + std::to_string(bytes.size()) + " bytes)";
}

void expect_exit_0(const Input& input, const tool::ToolOutput& output) {
  expect(output.success(), input, "exit status must be 0",
         output.status_text() + "; stderr: " + shown(output.stderr_bytes));
}

void expect_quiet(const Input& input, const tool::ToolOutput& output) {
  expect(output.stdout_quiet(), input, "stdout must be quiet", shown(output.stdout_bytes));
}

tool::ToolOutput run_for(const Input& input, const tool::ToolCommand& command, std::string_view failure_message) {
  try {
    // Only a suite::Failure is given the input's name; any other exception passes through as it
    // is.
    return tool::run(command, failure_message);
  } catch (const suite::Failure& failure) {
    suite::fail(named(input) + failure.text());
  }
}

tool::ToolOutput run_hook_for(const Input& input, tool::ToolCommand command, std::string_view payload) {
  // The command was taken by value, so the caller's own keeps its payload.
  command.payload(payload);
  return run_for(input, command, "vesk hook-idle subprocess");
}

}  // namespace robustness
