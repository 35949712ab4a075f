/*
 * Collects one run's record and hands it to the thread's observer when the run ends. The
 * constructor starts the clock, announces the run and fills in what the command gives. Each ending
 * then supplies a status and the streams to finish(), the one place that calls run_ended(); the
 * destructor takes the same path when no ending was reported. The observer is looked up afresh at
 * the start and at the end, so both belong on the thread where it is installed.
 */
#include "runner/run_recorder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "runner/child_environment.h"
#include "runner/run_observer.h"

namespace runner {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// A stream's kept bytes; a total never counts fewer bytes than were kept.
struct RunRecorder::Kept {
  std::string_view bytes;
  std::uint64_t total = 0;

  RecordedStream recorded() const { return {bytes, std::max<std::uint64_t>(total, bytes.size())}; }
};

RunRecorder::RunRecorder(const ToolCommand& command, std::chrono::milliseconds time_limit)
    : start_(std::chrono::steady_clock::now()) {
  if (RunObserver* const observer = run_observer()) observer->run_starting();
  // Without a value from child_arguments() or child_environment(), the record falls back to the
  // program alone and to an empty environment.
  record_.argv = child_arguments(command).value_or(std::vector<std::string>{command.program().native()});
  record_.environment = child_environment(command).value_or(std::vector<std::string>{});
  std::error_code ec;
  // value_or() evaluates its argument even when the command names a directory; with ec, a failed
  // lookup gives an empty path instead of an exception.
  record_.working_directory = command.working_directory().value_or(std::filesystem::current_path(ec));
  record_.payload = command.payload_bytes();
  record_.streams = command.stream_words();
  record_.time_limit = time_limit;
}

RunRecorder::~RunRecorder() {
  if (finished_) return;
  try {
    finish("not completed (see the message)", Kept{}, Kept{}, seconds_since(start_));
  } catch (...) {
    // Only memory can run out here, while a failure is already on its way.
  }
}

void RunRecorder::exited(const ToolOutput& output) {
  finish(status_words(output.wait_status), Kept{output.stdout_bytes, output.stdout_total()},
         Kept{output.stderr_bytes, output.stderr_total()}, output.seconds);
}

void RunRecorder::timed_out(const CapturedStream& out, const CapturedStream& err) {
  finish(timed_out_words(record_.time_limit), Kept{out.kept, out.total}, Kept{err.kept, err.total},
         seconds_since(start_));
}

void RunRecorder::interrupted(const std::string& reason) { finish(reason, Kept{}, Kept{}, seconds_since(start_)); }

void RunRecorder::held_open(int wait_status, const CapturedStream& out, const CapturedStream& err) {
  finish(status_words(wait_status) + ", " + held_open_words(record_.time_limit), Kept{out.kept, out.total},
         Kept{err.kept, err.total}, seconds_since(start_));
}

void RunRecorder::finish(std::string status, const Kept& out, const Kept& err, double seconds) {
  // Set before the observer is called, so an exception from run_ended() does not make the
  // destructor report the run a second time.
  finished_ = true;
  RunObserver* const observer = run_observer();
  if (observer == nullptr) return;  // nobody to tell
  record_.status = std::move(status);
  record_.seconds = seconds;
  record_.out = out.recorded();
  record_.err = err.recorded();
  observer->run_ended(record_);
  record_.out = {};  // the views end with the call
  record_.err = {};
}

}  // namespace runner
