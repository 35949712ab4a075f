#pragma once
// The harness's side of case_context.h: what one case leaves for its report
// (CaseCapture), how the harness wants it run (CaseSettings), and the scope
// that installs both on the worker's thread while the case runs.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/late_release.h"
#include "suite/recorded_run.h"
#include "suite/replay.h"
#include "suite/run_log.h"
#include "suite/shard.h"
#include "suite/suite_identity.h"
#include "runner/run_observer.h"

namespace suite {

struct CaseCapture {
  std::string output;
  std::vector<RecordedRun> tool_runs;  // each run's record, in order, rendered when shown
  std::vector<std::filesystem::path> kept_homes;
  std::vector<std::filesystem::path> replay_scripts;
  std::vector<std::string> replay_notes;  // what could not be kept for replay
  std::vector<std::string> warnings;      // shown whatever the outcome (note_warning)
  double tool_seconds = 0;
  std::vector<std::string> time_reports;  // shown under --report-tool-time (note_time_report)
};

struct CaseSettings {
  // Set under --nocapture: case output goes here at once instead of `output`.
  std::function<void(std::string_view)> passthrough;
  bool keep_failed = false;
  Shard shard;  // the run's shard, for a case that splits its work across shards
  // The suite's environment as the harness found it; a run's environment is
  // shown as its difference from this one. Null: the environment at the run.
  std::shared_ptr<const std::vector<std::string>> suite_environment;
  // With keep_failed, the case's tool runs leave replay material (replay.h)
  // under the case's name; null: none.
  const SuiteIdentity* replay_suite = nullptr;
  // A view, as the registry's names live as long as the process: workers
  // that start at once allocate nothing until their case runs, which keeps
  // the allocator from opening an arena for each of them.
  std::string_view case_name;
  const char* row = nullptr;  // the row a table case is to run alone (table_rows.h)
  // Where the case's removals hand the storage they free (late_release.h);
  // null: they free it in place.
  LateReleases* late_releases = nullptr;
};

// Makes `capture` the running case's record on this thread for the scope's
// life, with the tool runner's observer (run_log.h), and puts the previous
// ones (normally none) back afterwards. What was not kept for replay goes
// with the scope.
class CaseScope {
 public:
  explicit CaseScope(CaseCapture& capture, CaseSettings settings = {});
  ~CaseScope();
  CaseScope(const CaseScope&) = delete;
  CaseScope& operator=(const CaseScope&) = delete;

  CaseCapture& capture() noexcept { return capture_; }
  const CaseSettings& settings() const noexcept { return settings_; }
  ReplayLog* replay() noexcept { return replay_ ? &*replay_ : nullptr; }
  CaseRunLog& run_log() noexcept { return run_log_; }
  // The case is unwinding from skip_case: a skip keeps no home.
  void skip() noexcept { skipping_ = true; }
  bool skipping() const noexcept { return skipping_; }

 private:
  CaseCapture& capture_;
  CaseSettings settings_;
  std::optional<ReplayLog> replay_;
  CaseRunLog run_log_;
  runner::RunObserverScope observer_scope_;
  CaseScope* previous_;
  bool skipping_ = false;
};

// The scope of the case running on this thread, or null outside a case.
CaseScope* running_case() noexcept;

}  // namespace suite
