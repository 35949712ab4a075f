#include "runner/run.h"

#include <optional>
#include <string>

#include "toolkit/failure.h"
#include "toolkit/interrupt.h"
#include "toolkit/quote.h"
#include "runner/cancel_signal.h"
#include "runner/child_process.h"
#include "runner/payload_writer.h"
#include "runner/run_record.h"
#include "runner/run_recorder.h"
#include "runner/stream_reader.h"

namespace runner {

namespace {

using Clock = std::chrono::steady_clock;

// How long the readers may still take once the group is dead: a process that
// left the group can hold a pipe open for ever.
constexpr std::chrono::milliseconds kReaderGrace{500};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ends the tool and what it left, lets the readers see end of stream for a
// moment, then cuts them off; the run has failed either way. The message
// tells a tool that ran too long from a tool that exited in time but left a
// process that held its output open.
[[noreturn]] void time_out(ChildProcess& child, bool tool_exited, StreamReader& out, StreamReader& err,
                           CancelSignal& cancel, RunRecorder& recorder, std::string_view failure_message,
                           std::chrono::milliseconds limit) {
  ToolOutput ended;
  ended.wait_status = child.end(failure_message);
  const Clock::time_point grace_end = Clock::now() + kReaderGrace;
  out.wait_until(grace_end);
  err.wait_until(grace_end);
  cancel.fire();
  const CapturedStream out_stream = out.take();
  const CapturedStream err_stream = err.take();
  tool_exited ? recorder.held_open(ended.wait_status, out_stream, err_stream)
              : recorder.timed_out(out_stream, err_stream);
  if (tool_exited) {
    toolkit::fail(std::string(failure_message) + ": the tool exited (" + ended.status_text() + "), " +
                held_open_words(limit));
  }
  toolkit::fail(std::string(failure_message) + ": " + timed_out_words(limit));
}

// The suite was interrupted: the tool and what it left go at once, and the
// run fails, so the scenario unwinds and removes its home.
[[noreturn]] void interrupted(ChildProcess& child, CancelSignal& cancel, RunRecorder& recorder,
                              std::string_view failure_message) {
  child.end(failure_message);
  cancel.fire();
  const std::string reason = toolkit::interrupt_text(toolkit::interrupt_signal());
  recorder.interrupted(reason);
  toolkit::fail(std::string(failure_message) + ": " + reason);
}

}  // namespace

ToolOutput run(const ToolCommand& command, std::string_view failure_message, std::chrono::milliseconds time_limit) {
  return run(command, failure_message, time_limit, nullptr);
}

ToolOutput run(const ToolCommand& command, std::string_view failure_message, std::chrono::milliseconds time_limit,
               StreamSearch* stderr_search, std::size_t kept_bytes) {
  toolkit::fail_if_interrupted(std::string(failure_message) + ": ");
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::min<std::chrono::milliseconds>(time_limit, kLongestTimeLimit);

  // Declared so that, on any way out, the threads are cancelled and joined
  // and the tool and what it left are ended before the pipes go, and the
  // run's record is handed on last.
  RunRecorder recorder(command, time_limit);
  CancelSignal cancel(failure_message);
  ChildProcess child(command, failure_message);
  std::optional<PayloadWriter> writer;
  const bool held_open = command.input_end() == InputEnd::held_open;
  if (const std::optional<std::string>& payload = command.payload_bytes(); (payload && !payload->empty()) || held_open) {
    writer.emplace(child.take_stdin(), payload ? std::string_view(*payload) : std::string_view(), cancel, held_open);
  } else {
    child.take_stdin().reset();  // end of input at once
  }
  StreamReader out(child.take_stdout(), cancel, nullptr, kept_bytes);
  StreamReader err(child.take_stderr(), cancel, stderr_search, kept_bytes);

  const bool exited = child.exited_by(deadline, failure_message);
  const bool output_ended = exited && out.wait_until(deadline) && err.wait_until(deadline);
  if (toolkit::interrupt_signal() != 0) interrupted(child, cancel, recorder, failure_message);
  if (!output_ended) {
    time_out(child, exited, out, err, cancel, recorder, failure_message, time_limit);
  }
  ToolOutput output;
  if (command.linger().count() > 0) child.let_group_finish(Clock::now() + command.linger());
  // Output has ended; whatever the tool left running goes now.
  output.wait_status = child.end(failure_message);
  CapturedStream out_stream = out.take();
  CapturedStream err_stream = err.take();
  output.stdout_bytes = std::move(out_stream.kept);
  output.stdout_total_bytes = out_stream.total;
  output.stdout_rest_white_space = out_stream.rest_white_space;
  output.stderr_bytes = std::move(err_stream.kept);
  output.stderr_total_bytes = err_stream.total;
  output.seconds = seconds_since(start);
  recorder.exited(output);
  return output;
}

}  // namespace runner
