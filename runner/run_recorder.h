#pragma once
// Keeps the record of one tool run from its start to its end and hands it to
// the observer (run_observer.h): made just before the process starts,
// finished by exited(), timed_out(), held_open() or interrupted(). A run that
// leaves by a failure before any of them (the tool could not be started or
// waited for) is recorded as not completed when the recorder goes, so a
// failed case shows every run it made.

#include <chrono>
#include <string>

#include "runner/run_record.h"
#include "runner/stream_capture.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"

namespace runner {

class RunRecorder {
 public:
  RunRecorder(const ToolCommand& command, std::chrono::milliseconds time_limit);
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  void exited(const ToolOutput& output);
  // What the streams held when the run gave up on them.
  void timed_out(const CapturedStream& out, const CapturedStream& err);
  // The suite was interrupted while the tool ran; `reason` says by what.
  void interrupted(const std::string& reason);
  // The tool exited, but a process it left held the output open past the limit.
  void held_open(int wait_status, const CapturedStream& out, const CapturedStream& err);

 private:
  struct Kept;
  void finish(std::string status, const Kept& out, const Kept& err, double seconds);

  std::chrono::steady_clock::time_point start_;
  RunRecord record_;
  bool finished_ = false;
};

}  // namespace runner
