#include "suite/run_log.h"

#include "suite/case_capture.h"

extern char** environ;

namespace suite {

std::vector<std::string> current_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::vector<std::string> suite_environment() {
  const CaseCapture* capture = running_case();
  if (capture != nullptr && capture->suite_environment) return *capture->suite_environment;
  return current_environment();
}

std::size_t tool_run_starting() {
  CaseCapture* capture = running_case();
  if (capture == nullptr) return 1;
  const std::size_t number = ++capture->tool_run_count;
  if (capture->replay && !capture->unrecorded_runs) capture->replay->before_run(number);
  return number;
}

bool replay_wanted() {
  const CaseCapture* capture = running_case();
  return capture != nullptr && capture->replay != nullptr && !capture->unrecorded_runs;
}

void tool_run_ended(std::string record, const ReplayRun* replay) {
  CaseCapture* capture = running_case();
  if (capture == nullptr || capture->unrecorded_runs) return;  // nobody to show it to, or nobody wants it
  if (capture->passthrough) capture->passthrough(record);
  if (replay != nullptr && capture->replay) capture->replay->after_run(*replay);
  capture->tool_runs.push_back(std::move(record));
}

void note_home_created(const std::filesystem::path& home) {
  if (CaseCapture* capture = running_case(); capture != nullptr && capture->replay) capture->replay->home_created(home);
}

void note_home_released(const std::filesystem::path& home) {
  if (CaseCapture* capture = running_case(); capture != nullptr && capture->replay) capture->replay->home_released(home);
}

}  // namespace suite
