#include "suite/env_lock.h"

#include <exception>
#include <type_traits>

#include "toolkit/failure.h"
#include "toolkit/interrupt.h"

namespace suite {

// Constant-initialised, so it is usable before any dynamic initialiser runs;
// trivially destructible, so no exit-time destructor ever tears it down
// while a detached thread might still hold it.
constinit EnvLock ENV_LOCK;
static_assert(std::is_trivially_destructible_v<EnvLock>);

EnvLockGuard::EnvLockGuard() : exceptions_at_entry_(std::uncaught_exceptions()) {
  ENV_LOCK.mutex.lock();
  if (const int signal_number = toolkit::interrupt_signal(); signal_number != 0) {
    // The suite is shutting down: no scenario may start on a new home.
    ENV_LOCK.mutex.unlock();
    toolkit::fail(toolkit::interrupt_text(signal_number));
  }
}

EnvLockGuard::~EnvLockGuard() {
  if (std::uncaught_exceptions() > exceptions_at_entry_) ENV_LOCK.poisoned.store(true);
  ENV_LOCK.mutex.unlock();
}

}  // namespace suite
