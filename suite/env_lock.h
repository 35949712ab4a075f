#pragma once
// ENV_LOCK: the one process-wide lock. Every scenario holds it from its first
// action to its last, so environment changes and tool runs never overlap.
// A guard released while an exception unwinds marks the lock poisoned; the
// mark is kept for inspection only and never blocks the next holder.

#include <atomic>
#include <mutex>

namespace suite {

struct EnvLock {
  std::mutex mutex;
  std::atomic<bool> poisoned{false};
};

extern EnvLock ENV_LOCK;

class EnvLockGuard {
 public:
  // Blocks until held; never fails, poisoned or not, except once the suite
  // was interrupted (toolkit/interrupt.h): then it fails at once, unheld.
  EnvLockGuard();
  ~EnvLockGuard();
  EnvLockGuard(const EnvLockGuard&) = delete;
  EnvLockGuard& operator=(const EnvLockGuard&) = delete;

 private:
  int exceptions_at_entry_;
};

}  // namespace suite
