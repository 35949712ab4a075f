#include "robustness/run/cut_short_run.h"

#include <optional>

#include "tool/cancel_signal.h"
#include "tool/child_process.h"
#include "tool/payload_writer.h"
#include "tool/stream_reader.h"

namespace robustness {

CutRun run_killed_after(const tool::ToolCommand& command, std::chrono::microseconds delay,
                        std::string_view failure_message) {
  using Clock = std::chrono::steady_clock;
  // Released in reverse: readers and writer cancelled and joined, then the
  // tool ended if it still runs, then the signal.
  tool::CancelSignal cancel(failure_message);
  tool::ChildProcess child(command, failure_message);
  const Clock::time_point start = Clock::now();
  std::optional<tool::PayloadWriter> writer;
  const std::optional<std::string>& payload = command.payload_bytes();
  if (payload && !payload->empty()) {
    writer.emplace(child.take_stdin(), *payload, cancel);
  } else {
    child.take_stdin().reset();
  }
  const tool::StreamReader out(child.take_stdout(), cancel);
  const tool::StreamReader err(child.take_stderr(), cancel);

  CutRun run;
  run.killed = !child.exited_by(start + delay, failure_message);
  run.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  child.end(failure_message);  // SIGKILL to the group, whether or not the tool ended first
  return run;
}

}  // namespace robustness
