#pragma once
// What the runner tells whoever drives it about each tool run. The runner
// knows no harness: the harness implements RunObserver and installs it,
// with a RunObserverScope, on the thread that runs a case. Where none is
// installed (unit tests, the bench) the runs are told to nobody.

#include "runner/run_record.h"

namespace runner {

class RunObserver {
 public:
  // Just before a run starts, once the record's command is known.
  virtual void run_starting() = 0;
  // The run's record, once it has ended in any way (also when it could not
  // be started or waited for). Called for every run_starting().
  virtual void run_ended(const RunRecord& record) = 0;

 protected:
  ~RunObserver() = default;
};

// The observer installed on this thread, or null.
RunObserver* run_observer() noexcept;

// Installs `observer` on this thread for the scope's life, and puts the
// previous one back afterwards.
class RunObserverScope {
 public:
  explicit RunObserverScope(RunObserver& observer) noexcept;
  ~RunObserverScope();
  RunObserverScope(const RunObserverScope&) = delete;
  RunObserverScope& operator=(const RunObserverScope&) = delete;

 private:
  RunObserver* previous_;
};

}  // namespace runner
