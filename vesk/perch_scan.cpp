#include "vesk/perch_scan.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vesk {

namespace {

// The cores this process may run on: a container or taskset may allow
// fewer than the machine has.
unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

class Scan {
 public:
  explicit Scan(std::size_t count) : count_(count), best_(count) {}

  void work(const std::function<IndexTest()>& make_test) noexcept {
    try {
      const IndexTest test = make_test();
      for (;;) {
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        // Every later item lies past this one, so past a known match too.
        if (i >= best_.load(std::memory_order_relaxed)) return;
        if (test(i)) {
          lower_best(i);
          return;
        }
      }
    } catch (...) {
      const std::lock_guard lock(error_mutex_);
      if (!error_) error_ = std::current_exception();
      lower_best(0);  // stops the other threads; result() throws
    }
  }

  // After every thread has finished.
  std::optional<std::size_t> result() const {
    if (error_) std::rethrow_exception(error_);
    const std::size_t best = best_.load(std::memory_order_relaxed);
    if (best >= count_) return std::nullopt;
    return best;
  }

 private:
  void lower_best(std::size_t i) noexcept {
    std::size_t current = best_.load(std::memory_order_relaxed);
    while (i < current && !best_.compare_exchange_weak(current, i, std::memory_order_relaxed)) {
    }
  }

  const std::size_t count_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> best_;  // count_ while no match is known
  std::mutex error_mutex_;
  std::exception_ptr error_;
};

}  // namespace

std::optional<std::size_t> first_passing_index(std::size_t count, const std::function<IndexTest()>& make_test) {
  Scan scan(count);
  const unsigned threads = count >= kParallelScanFrom ? std::min(kMaxScanThreads, usable_cores()) : 1;
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
      try {
        helpers.emplace_back([&scan, &make_test] { scan.work(make_test); });
      } catch (const std::system_error&) {
        break;  // fewer helpers; with none this thread scans alone
      }
    }
    scan.work(make_test);
  }  // joins the helpers
  return scan.result();
}

}  // namespace vesk
