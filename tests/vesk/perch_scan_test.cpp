#include "vesk/perch_scan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Counts the calls per index, so a test can see what the scan looked at.
struct Probe {
  explicit Probe(std::size_t count, std::set<std::size_t> passing)
      : calls(std::make_unique<std::atomic<int>[]>(count)), passing(std::move(passing)) {}
  vesk::IndexTest test() {
    return [this](std::size_t i) {
      calls[i].fetch_add(1);
      return passing.contains(i);
    };
  }
  std::unique_ptr<std::atomic<int>[]> calls;
  std::set<std::size_t> passing;
};

TEST(VeskPerchScan, LowestPassingIndexWinsWhateverTheThreads) {
  const struct {
    std::size_t count;
    std::set<std::size_t> passing;
    std::optional<std::size_t> first;
  } cases[] = {
      {0, {}, std::nullopt},
      {10, {}, std::nullopt},
      {10, {9, 3}, 3},
      {vesk::kParallelScanFrom - 1, {vesk::kParallelScanFrom - 2}, vesk::kParallelScanFrom - 2},
      {10000, {}, std::nullopt},
      {10000, {0}, 0},
      {10000, {9999}, 9999},
      {10000, {9999, 7001, 7000, 5000}, 5000},
  };
  for (const auto& c : cases) {
    for (int round = 0; round < 20; ++round) {
      Probe probe(c.count, c.passing);
      EXPECT_EQ(vesk::first_passing_index(c.count, [&probe] { return probe.test(); }), c.first)
          << c.count << " items";
      const std::size_t end = c.first.value_or(c.count);
      for (std::size_t i = 0; i < c.count; ++i) {
        const int calls = probe.calls[i].load();
        ASSERT_LE(calls, 1) << "index " << i << " tested twice";
        ASSERT_TRUE(i > end || calls == 1) << "index " << i << " below the match was not tested";
      }
    }
  }
}

// Forces the order in which two threads finish: the higher match is found
// after the lower one, and must not replace it. A scan on one thread never
// reaches the higher index, and the lower test stops waiting after a while.
TEST(VeskPerchScan, AHigherMatchFoundLaterDoesNotWin) {
  constexpr std::size_t kLow = 5000, kHigh = 7000;
  std::mutex mutex;
  std::condition_variable changed;
  bool high_entered = false, low_returned = false;
  const auto make_test = [&] {
    return [&](std::size_t i) {
      std::unique_lock lock(mutex);
      if (i == kLow) {
        changed.wait_for(lock, std::chrono::seconds(2), [&] { return high_entered; });
        low_returned = true;
        changed.notify_all();
        return true;
      }
      if (i == kHigh) {
        high_entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return low_returned; });
        return true;
      }
      return false;
    };
  };
  EXPECT_EQ(vesk::first_passing_index(10000, make_test), kLow);
}

TEST(VeskPerchScan, ATestsExceptionReachesTheCaller) {
  for (const std::size_t count : {std::size_t{10}, std::size_t{10000}}) {
    const auto make_test = [] {
      return [](std::size_t i) -> bool {
        if (i == 7) throw std::runtime_error("unreadable");
        return false;
      };
    };
    EXPECT_THROW(vesk::first_passing_index(count, make_test), std::runtime_error) << count << " items";
  }
}

}  // namespace
