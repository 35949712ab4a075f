/*
 * Writes what a case's tool runs report into its CaseCapture and passes it on to the capture's
 * replay, if there is one.
 */
#include "suite/run_log.h"

#include "suite/case_capture.h"
#include "toolkit/environment.h"

namespace suite {

std::vector<std::string> CaseRunLog::shown_environment() const {
  if (capture_.suite_environment) return *capture_.suite_environment;
  return toolkit::current_environment();
}

// The count goes up first, so numbers start at 1. Runs under unrecorded_runs use up numbers too:
// recorded runs may be 1 and 3.
std::size_t CaseRunLog::run_starting() {
  const std::size_t number = ++capture_.tool_run_count;
  if (capture_.replay && !capture_.unrecorded_runs) capture_.replay->before_run(number);
  return number;
}

bool CaseRunLog::replay_wanted() const { return capture_.replay != nullptr && !capture_.unrecorded_runs; }

void CaseRunLog::run_ended(std::string record, const ReplayRun* replay) {
  if (capture_.unrecorded_runs) return;  // nobody wants it
  // Has to come before the push_back, which moves the record away.
  if (capture_.passthrough) capture_.passthrough(record);
  if (replay != nullptr && capture_.replay) capture_.replay->after_run(*replay);
  capture_.tool_runs.push_back(std::move(record));
}

void CaseRunLog::run_time(double seconds) { capture_.tool_seconds += seconds; }

// Does nothing outside a case, where running_case() gives null, or without a replay.
void note_home_created(const std::filesystem::path& home) {
  if (CaseCapture* capture = running_case(); capture != nullptr && capture->replay) capture->replay->home_created(home);
}

void note_home_released(const std::filesystem::path& home) {
  if (CaseCapture* capture = running_case(); capture != nullptr && capture->replay) capture->replay->home_released(home);
}

}  // namespace suite
