#pragma once
// What the tool runner tells the harness about the running case's tool runs,
// and what it asks of it (runner/run_observer.h). Each run ends as a record
// (its rendered text), which the harness shows after a failed case's
// captured output, after a passing one's only with --show-output, and at
// once under --nocapture. Under --keep-failed each run also leaves its
// replay material (see replay.h). CaseScope installs a CaseRunLog for each
// case; outside a case records and replay material are dropped.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "suite/replay.h"
#include "runner/run_observer.h"

namespace suite {

struct CaseCapture;

class CaseRunLog final : public runner::RunObserver {
 public:
  explicit CaseRunLog(CaseCapture& capture) noexcept : capture_(capture) {}

  // Under --keep-failed the case's current home is copied aside first.
  std::size_t run_starting() override;
  bool replay_wanted() const override;
  void run_ended(std::string record, const ReplayRun* replay) override;
  // The suite's own environment, as it was when the harness started.
  std::vector<std::string> shown_environment() const override;
  void run_time(double seconds) override;

 private:
  CaseCapture& capture_;
};

// The case's home directories as they come and go (HomeDir calls these).
void note_home_created(const std::filesystem::path& home);
void note_home_released(const std::filesystem::path& home);

}  // namespace suite
