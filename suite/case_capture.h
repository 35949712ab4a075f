#pragma once
// The harness's side of case_context.h: the record a worker fills while one
// case runs, and the scope that installs it on the worker's thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "suite/replay.h"
#include "suite/run_log.h"
#include "suite/shard.h"
#include "runner/run_observer.h"

namespace suite {

struct CaseCapture {
  // Set under --nocapture: case output goes here at once instead of `output`.
  std::function<void(std::string_view)> passthrough;
  bool keep_failed = false;
  Shard shard;  // the run's shard, for a case that splits its work across shards

  std::string output;
  std::vector<std::filesystem::path> kept_homes;
  std::vector<std::string> warnings;  // shown whatever the outcome (note_warning)
  double tool_seconds = 0;

  // The suite's environment as the harness found it; a run's environment is
  // shown as its difference from this one. Null: the environment at the run.
  std::shared_ptr<const std::vector<std::string>> suite_environment;
  std::size_t tool_run_count = 0;
  bool unrecorded_runs = false;  // an UnrecordedRuns lives (case_context.h)
  std::vector<std::string> tool_runs;  // each run's record, in order
  // Under --keep-failed: the case's replay material until it ends, and the
  // scripts and notes of what was kept.
  std::shared_ptr<ReplayLog> replay;
  std::vector<std::filesystem::path> replay_scripts;
  std::vector<std::string> replay_notes;
};

// The capture of the case running on this thread, or null outside a case.
CaseCapture* running_case() noexcept;

// Makes `capture` the running case's context on this thread for the scope's
// life, and the tool runner's observer (run_log.h), and puts the previous
// ones (normally none) back afterwards.
class CaseScope {
 public:
  explicit CaseScope(CaseCapture& capture) noexcept;
  ~CaseScope();
  CaseScope(const CaseScope&) = delete;
  CaseScope& operator=(const CaseScope&) = delete;

 private:
  CaseCapture* previous_;
  CaseRunLog run_log_;
  runner::RunObserverScope observer_scope_;
};

}  // namespace suite
