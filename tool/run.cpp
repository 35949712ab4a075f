/*
 * Reads the time limit from the environment anew for each run and passes it to the runner, so a
 * malformed value ends the case before the runner is called.
 */
#include "tool/run.h"

#include <charconv>
#include <optional>
#include <string>

#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"

namespace tool {

namespace {

constexpr std::chrono::seconds kDefaultTimeLimit{60};

}  // namespace

std::chrono::seconds run_time_limit() {
  const std::optional<std::string> value = toolkit::get_env(kTimeoutVariable);
  // Only an absent value gives the default; an empty one is refused below.
  if (!value) return kDefaultTimeLimit;
  long long seconds = 0;
  const char* end = value->data() + value->size();
  const auto [stop, error] = std::from_chars(value->data(), end, seconds);
  // from_chars skips no leading blank or plus sign and stops at the first non-digit: "90s" parses
  // as 90 but leaves stop before end, so it is refused. Overflow sets error.
  if (value->empty() || error != std::errc() || stop != end || seconds <= 0 ||
      seconds > runner::kLongestTimeLimit.count()) {
    toolkit::fail(std::string(kTimeoutVariable) + " must be a whole number of seconds from 1 to " +
                  std::to_string(runner::kLongestTimeLimit.count()) + ", got " + toolkit::quoted(*value));
  }
  return std::chrono::seconds(seconds);
}

runner::ToolOutput run(const runner::ToolCommand& command, std::string_view failure_message) {
  return runner::run(command, failure_message, run_time_limit());
}

runner::ToolOutput run(const runner::ToolCommand& command, std::string_view failure_message,
                       runner::StreamSearch& stderr_search) {
  return runner::run(command, failure_message, run_time_limit(), &stderr_search);
}

}  // namespace tool
