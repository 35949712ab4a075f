#include "robustness/run/cut_short_run.h"

#include <optional>

#include "runner/cancel_signal.h"
#include "runner/child_process.h"
#include "runner/payload_writer.h"
#include "runner/stream_reader.h"

namespace robustness {

CutRun run_killed_after(const runner::ToolCommand& command, std::chrono::microseconds delay,
                        std::string_view failure_message) {
  using Clock = std::chrono::steady_clock;
  // Released in reverse: readers and writer cancelled and joined, then the
  // tool ended if it still runs, then the signal.
  runner::CancelSignal cancel(failure_message);
  runner::ChildProcess child(command, failure_message);
  const Clock::time_point start = Clock::now();
  std::optional<runner::PayloadWriter> writer;
  const std::optional<std::string>& payload = command.payload_bytes();
  if (payload && !payload->empty()) {
    writer.emplace(child.take_stdin(), *payload, cancel);
  } else {
    child.take_stdin().reset();
  }
  const runner::StreamReader out(child.take_stdout(), cancel);
  const runner::StreamReader err(child.take_stderr(), cancel);

  CutRun run;
  run.killed = !child.exited_by(start + delay, failure_message);
  run.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  child.end(failure_message);  // SIGKILL to the group, whether or not the tool ended first
  return run;
}

}  // namespace robustness
