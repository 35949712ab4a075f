#include "suite/env_lock.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

// Whether another thread could take the lock right now.
bool free_for_another_thread() {
  return std::async(std::launch::async, [] {
           if (!suite::ENV_LOCK.mutex.try_lock()) return false;
           suite::ENV_LOCK.mutex.unlock();
           return true;
         })
      .get();
}

// Takes a guard while an exception is already unwinding, and lets it go
// normally: that release is not a failure of its holder.
struct TakesTheLockWhileUnwinding {
  ~TakesTheLockWhileUnwinding() { suite::EnvLockGuard guard; }
};

TEST(EnvLock, AFailedHolderPoisonsButNeverBlocksTheNext) {
  suite::ENV_LOCK.poisoned = false;  // other tests may have poisoned it; the suite itself never clears it
  { suite::EnvLockGuard guard; }
  EXPECT_FALSE(suite::ENV_LOCK.poisoned);

  try {
    TakesTheLockWhileUnwinding outer;
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(suite::ENV_LOCK.poisoned);

  try {
    suite::EnvLockGuard guard;
    throw std::runtime_error("case failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(suite::ENV_LOCK.poisoned);
  EXPECT_TRUE(free_for_another_thread());

  {
    suite::EnvLockGuard next;
    EXPECT_FALSE(free_for_another_thread());
  }
  EXPECT_TRUE(free_for_another_thread());
  EXPECT_TRUE(suite::ENV_LOCK.poisoned);
}

}  // namespace
