#pragma once
// Runs a tool command to completion with capture. posix_spawn, no shell:
// arguments reach the program as they are. The child gets its own session
// (its own process group, no controlling terminal), default SIGPIPE and an
// empty signal mask; standard input, output and
// error are pipes. A writer thread feeds the payload (a failed write is
// ignored), two reader threads drain both streams at once.
//
// Any exit status is a completed run. When the process cannot be started or
// waited for, the scenario fails with `failure_message` followed by ": " and
// the system's error. A run that outlives the time limit has its whole
// process group killed and fails with `failure_message` followed by
// ": timed out after N s"; when the tool itself had exited but a process it
// left held the output open, ": the tool exited (STATUS), but a process it
// left behind still held its output open after N s".
//
// When the suite is interrupted (toolkit/interrupt.h) a run does not start, or
// ends its tool at once, and fails with ": interrupted by SIGINT" (or SIGTERM).
//
// After every run the tool's group is killed, also when the tool exited of
// itself, and in a process that adopts orphans (orphan_reaper.h) so is every
// process the tool left outside its group.

#include <chrono>
#include <cstddef>
#include <string_view>

#include "tool/stream_capture.h"
#include "tool/stream_search.h"
#include "tool/tool_command.h"
#include "tool/tool_output.h"

namespace tool {

// The variable that changes the time limit, in whole seconds (default 60).
inline constexpr const char* kTimeoutVariable = "VESK_SUITE_TIMEOUT";

std::chrono::seconds run_time_limit();  // from kTimeoutVariable, else 60 s

ToolOutput run(const ToolCommand& command, std::string_view failure_message);
ToolOutput run(const ToolCommand& command, std::string_view failure_message,
               std::chrono::milliseconds time_limit);
// The same, with `stderr_search` seeing every byte of standard error, also
// those the run does not keep.
ToolOutput run(const ToolCommand& command, std::string_view failure_message, StreamSearch& stderr_search);
// `kept_bytes` bounds what is kept of each stream (at least the 4 KiB that
// messages show); runs started side by side keep less, so that many of them
// at once stay small in memory.
ToolOutput run(const ToolCommand& command, std::string_view failure_message, std::chrono::milliseconds time_limit,
               StreamSearch* stderr_search, std::size_t kept_bytes = kKeptBytes);

}  // namespace tool
