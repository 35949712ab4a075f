#include "runner/run_observer.h"

namespace runner {

namespace {

// Thread-local like the harness's case capture: each worker reports to the
// case it is running.
thread_local RunObserver* installed = nullptr;

}  // namespace

RunObserver* run_observer() noexcept { return installed; }

RunObserverScope::RunObserverScope(RunObserver& observer) noexcept : previous_(installed) { installed = &observer; }

RunObserverScope::~RunObserverScope() { installed = previous_; }

}  // namespace runner
