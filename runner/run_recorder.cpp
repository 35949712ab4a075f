#include "runner/run_recorder.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "runner/child_environment.h"
#include "runner/run_observer.h"

namespace runner {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The replay material keeps every captured byte; the record only a prefix.
ReplayRun replay_of(const RunRecord& record, std::size_t number, std::chrono::milliseconds time_limit,
                           std::string_view stdout_bytes, std::string_view stderr_bytes) {
  ReplayRun replay;
  replay.number = number;
  replay.argv = record.argv;
  // The script runs the program from the run's working directory; a
  // relative program was found from the suite's, as the spawn found it.
  if (!replay.argv.empty() && std::filesystem::path(replay.argv.front()).is_relative()) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(replay.argv.front(), ec);
    if (!ec) replay.argv.front() = absolute.native();
  }
  replay.environment = record.environment;
  replay.working_directory = record.working_directory;
  replay.payload = record.payload.value_or("");
  replay.stdout_bytes = stdout_bytes;
  replay.stderr_bytes = stderr_bytes;
  replay.status = record.status;
  replay.time_limit = seconds_text(time_limit);
  return replay;
}

}  // namespace

RunRecorder::RunRecorder(const ToolCommand& command, std::chrono::milliseconds time_limit)
    : start_(std::chrono::steady_clock::now()), time_limit_(time_limit), number_(run_observer() != nullptr ? run_observer()->run_starting() : 1) {
  record_.argv = child_arguments(command).value_or(std::vector<std::string>{command.program().native()});
  record_.environment = child_environment(command).value_or(std::vector<std::string>{});
  std::error_code ec;
  record_.working_directory = command.working_directory().value_or(std::filesystem::current_path(ec));
  record_.payload = command.payload_bytes();
}

RunRecorder::~RunRecorder() {
  if (finished_) return;
  try {
    finish("not completed (see the message)", {}, {}, seconds_since(start_));
  } catch (...) {
    // Only memory can run out here, while a failure is already on its way.
  }
}

void RunRecorder::exited(const ToolOutput& output) {
  finish(status_words(output.wait_status), {output.stdout_bytes, output.stdout_total()},
         {output.stderr_bytes, output.stderr_total()}, output.seconds);
}

void RunRecorder::timed_out(const CapturedStream& out, const CapturedStream& err) {
  finish(timed_out_words(time_limit_), {out.kept, out.total}, {err.kept, err.total}, seconds_since(start_));
}

void RunRecorder::interrupted(const std::string& reason) { finish(reason, {}, {}, seconds_since(start_)); }

void RunRecorder::held_open(int wait_status, const CapturedStream& out, const CapturedStream& err) {
  finish(status_words(wait_status) + ", " + held_open_words(time_limit_), {out.kept, out.total},
         {err.kept, err.total}, seconds_since(start_));
}

void RunRecorder::finish(std::string status, Stream out, Stream err, double seconds) {
  finished_ = true;
  record_.status = std::move(status);
  record_.seconds = seconds;
  RunObserver* const observer = run_observer();
  if (observer == nullptr) return;  // nobody to show it to
  std::optional<ReplayRun> replay;
  if (observer->replay_wanted()) replay = replay_of(record_, number_, time_limit_, out.kept, err.kept);
  // Only the shown prefix stays in the record.
  record_.stdout_bytes = out.kept.substr(0, kRecordedBytes);
  record_.stderr_bytes = err.kept.substr(0, kRecordedBytes);
  record_.stdout_total = std::max<std::uint64_t>(out.total, out.kept.size());
  record_.stderr_total = std::max<std::uint64_t>(err.total, err.kept.size());
  observer->run_ended(render_run_record(record_, number_, observer->shown_environment()), replay ? &*replay : nullptr);
}

}  // namespace runner
