#pragma once
// A run of the tool under the product's time limit: VESK_SUITE_TIMEOUT, in
// whole seconds, else 60 s. The runner's run (runner/run.h) under the same
// name, so that a case calls tool::run whatever limit it gives.

#include <chrono>
#include <string_view>

#include "runner/run.h"

namespace tool {

using runner::run;
using runner::ToolOutput;

// The variable that changes the time limit, in whole seconds (default 60).
inline constexpr const char* kTimeoutVariable = "VESK_SUITE_TIMEOUT";

// From kTimeoutVariable, else 60 s; a value that is no whole number of
// seconds in range ends the case and says so.
std::chrono::seconds run_time_limit();

ToolOutput run(const runner::ToolCommand& command, std::string_view failure_message);
// The same, with `stderr_search` seeing every byte of standard error, also
// those the run does not keep.
ToolOutput run(const runner::ToolCommand& command, std::string_view failure_message,
               runner::StreamSearch& stderr_search);

}  // namespace tool
