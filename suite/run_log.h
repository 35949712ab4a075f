#pragma once
// What the tool runner tells the harness about the running case's tool runs
// (runner/run_observer.h). Each run's record is kept (recorded_run.h) and
// rendered where it is shown: after a failed case's captured output, after
// a passing one's only with --show-output, and at once under --nocapture. Under
// --keep-failed each run also leaves its replay material (replay.h).
// CaseScope installs a CaseRunLog for each case.

#include <cstddef>
#include <filesystem>

#include "suite/replay.h"
#include "runner/run_observer.h"

namespace suite {

struct CaseCapture;
struct CaseSettings;

class CaseRunLog final : public runner::RunObserver {
 public:
  // `replay` may be null: no replay material.
  CaseRunLog(CaseCapture& capture, const CaseSettings& settings, ReplayLog* replay) noexcept
      : capture_(capture), settings_(settings), replay_(replay) {}

  // Under --keep-failed the case's current home is copied aside first.
  void run_starting() override;
  void run_ended(const runner::RunRecord& record) override;

  // While set, runs leave no record and no replay material; their time
  // still counts (UnrecordedRuns, case_context.h).
  bool unrecorded() const noexcept { return unrecorded_; }
  void set_unrecorded(bool unrecorded) noexcept { unrecorded_ = unrecorded; }

 private:
  CaseCapture& capture_;
  const CaseSettings& settings_;
  ReplayLog* replay_;
  std::size_t runs_ = 0;  // started so far, recorded or not
  bool unrecorded_ = false;
};

// The case's home directories as they come and go (HomeDir calls these).
void note_home_created(const std::filesystem::path& home);
void note_home_released(const std::filesystem::path& home);

}  // namespace suite
