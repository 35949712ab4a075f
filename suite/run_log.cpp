#include "suite/run_log.h"

#include "suite/case_capture.h"
#include "suite/run_record_text.h"
#include "toolkit/environment.h"

namespace suite {

void CaseRunLog::run_starting() {
  ++runs_;
  if (replay_ != nullptr && !unrecorded_) replay_->before_run(runs_);
}

void CaseRunLog::run_ended(const runner::RunRecord& record) {
  capture_.tool_seconds += record.seconds;
  if (unrecorded_) return;  // nobody wants it
  std::string text = run_record_text(
      record, runs_, settings_.suite_environment ? *settings_.suite_environment : toolkit::current_environment());
  if (settings_.passthrough) settings_.passthrough(text);
  if (replay_ != nullptr) replay_->after_run(record, runs_);
  capture_.tool_runs.push_back(std::move(text));
}

void note_home_created(const std::filesystem::path& home) {
  if (CaseScope* scope = running_case(); scope != nullptr && scope->replay() != nullptr) scope->replay()->home_created(home);
}

void note_home_released(const std::filesystem::path& home) {
  if (CaseScope* scope = running_case(); scope != nullptr && scope->replay() != nullptr) scope->replay()->home_released(home);
}

}  // namespace suite
