/*
 * Turns the runner's start and end calls into a case's records, tool time and replay material.
 * run_starting must precede its run_ended, which reuses the number it set. The two home notes go
 * to the replay log of whichever case is running, and do nothing without one.
 */
#include "suite/run_log.h"

#include <memory>
#include <string>
#include <vector>

#include "suite/case_capture.h"
#include "toolkit/environment.h"

namespace suite {

void CaseRunLog::run_starting() {
  // Counts unrecorded runs too: after one of those, the next is still number 2.
  ++runs_;
  if (replay_ != nullptr && !unrecorded_) replay_->before_run(runs_);
}

void CaseRunLog::run_ended(const runner::RunRecord& record) {
  capture_.tool_seconds += record.seconds;
  if (unrecorded_) return;  // nobody wants it
  std::shared_ptr<const std::vector<std::string>> environment = settings_.suite_environment;
  if (!environment) environment = std::make_shared<const std::vector<std::string>>(toolkit::current_environment());
  capture_.tool_runs.emplace_back(record, runs_, std::move(environment));
  if (settings_.passthrough) settings_.passthrough(capture_.tool_runs.back().text());
  if (replay_ != nullptr) replay_->after_run(record, runs_);
}

void note_home_created(const std::filesystem::path& home) {
  if (CaseScope* scope = running_case(); scope != nullptr && scope->replay() != nullptr) scope->replay()->home_created(home);
}

void note_home_released(const std::filesystem::path& home) {
  if (CaseScope* scope = running_case(); scope != nullptr && scope->replay() != nullptr) scope->replay()->home_released(home);
}

}  // namespace suite
