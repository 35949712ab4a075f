#pragma once
// The exclusive lock over the read-decide-write of the sentinel: flock on
// TAV_HOME/.last-seen-version.lock. Two Stop hooks may fire at once; under
// this lock only one of them can see the old version and queue its block.
// The lock file is never removed: unlinking a lock file races with the next
// locker, which would then hold a lock on a file nobody else can open.
//
// The wait is bounded: a holder that is stopped or stuck (a hook frozen on a
// dead network home, a process kept under a debugger) must not wedge every
// later turn of the host. A hook that gives up changes nothing, and the next
// turn tries again. Holders keep the lock for a few syncs, so the bound is
// far above what concurrent hooks ever queue up to.

#include <chrono>
#include <filesystem>

#include "vesk/unique_fd.h"

namespace vesk {

inline constexpr const char* kSentinelLockName = ".last-seen-version.lock";
inline constexpr std::chrono::milliseconds kSentinelLockWait{10000};

class SentinelLock {
 public:
  // Waits at most `wait` for the lock. Throws std::system_error, with
  // ETIMEDOUT when the wait ran out.
  explicit SentinelLock(const std::filesystem::path& home, std::chrono::milliseconds wait = kSentinelLockWait);
  // Closing the descriptor releases the lock.

 private:
  UniqueFd fd_;
};

}  // namespace vesk
