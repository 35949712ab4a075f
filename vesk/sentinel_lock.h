#pragma once
// The exclusive lock over the read-decide-write of the sentinel: flock on
// TAV_HOME/.last-seen-version.lock. Two Stop hooks may fire at once; under
// this lock only one of them can see the old version and queue its block.
// The lock file is never removed: unlinking a lock file races with the next
// locker, which would then hold a lock on a file nobody else can open.

#include <filesystem>

#include "vesk/unique_fd.h"

namespace vesk {

inline constexpr const char* kSentinelLockName = ".last-seen-version.lock";

class SentinelLock {
 public:
  // Blocks until the lock is held. Throws std::system_error.
  explicit SentinelLock(const std::filesystem::path& home);
  // Closing the descriptor releases the lock.

 private:
  UniqueFd fd_;
};

}  // namespace vesk
