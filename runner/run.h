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

#include "runner/stream_capture.h"
#include "runner/stream_search.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"

namespace runner {

// Far beyond any run, yet small enough that a deadline cannot overflow.
inline constexpr std::chrono::seconds kLongestTimeLimit{1'000'000'000};

ToolOutput run(const ToolCommand& command, std::string_view failure_message,
               std::chrono::milliseconds time_limit);
// `kept_bytes` bounds what is kept of each stream (at least the 4 KiB that
// messages show); runs started side by side keep less, so that many of them
// at once stay small in memory.
ToolOutput run(const ToolCommand& command, std::string_view failure_message, std::chrono::milliseconds time_limit,
               StreamSearch* stderr_search, std::size_t kept_bytes = kKeptBytes);

}  // namespace runner
