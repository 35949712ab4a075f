#include "suite/late_release.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace suite {

namespace {

using toolkit::UniqueFd;

std::atomic<std::size_t> held{0};

bool reserve() noexcept {
  std::size_t now = held.load();
  do {
    if (now >= kMostHeld) return false;
  } while (!held.compare_exchange_weak(now, now + 1));
  return true;
}

void drop(std::vector<UniqueFd>& batch) noexcept {
  const std::size_t count = batch.size();
  batch.clear();  // the closes, where the storage goes
  held.fetch_sub(count);
}

// The one thread that drops what the removals handed over. It lives from
// the first removal to the end of the process, and is joined then.
class ReleaseThread {
 public:
  ReleaseThread() = default;
  ReleaseThread(const ReleaseThread&) = delete;
  ReleaseThread& operator=(const ReleaseThread&) = delete;

  ~ReleaseThread() {
    if (forked()) {
      thread_.detach();  // the thread stayed with the parent
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // False when the batch could not be taken; the caller drops it then.
  bool take(std::vector<UniqueFd>& batch) noexcept {
    // A child forked while the thread ran has neither the thread nor,
    // perhaps, a usable lock: it drops in place.
    if (forked()) return false;
    try {
      const std::lock_guard lock(mutex_);
      if (stopping_) return false;
      if (!thread_.joinable()) {
        thread_ = std::thread([this] { run(); });
        owner_.store(::getpid());
      }
      pending_.push_back(std::move(batch));
    } catch (...) {
      return false;  // no thread or no memory: the storage goes in place
    }
    wake_.notify_one();
    return true;
  }

  void wait_idle() {
    if (forked()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
  }

 private:
  bool forked() const noexcept {
    const pid_t owner = owner_.load();
    return owner != 0 && owner != ::getpid();
  }

  void run() noexcept {
    // Closing never needs a signal; the suite's handlers run on its other threads.
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;  // stopping, and nothing left
      std::vector<UniqueFd> batch = std::move(pending_.front());
      pending_.pop_front();
      busy_ = true;
      lock.unlock();
      drop(batch);
      lock.lock();
      busy_ = false;
      if (pending_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::vector<UniqueFd>> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
  std::atomic<pid_t> owner_{0};  // the process the thread runs in, once started
};

ReleaseThread& release_thread() {
  static ReleaseThread thread;
  return thread;
}

}  // namespace

LateRelease::~LateRelease() {
  if (held_.empty()) return;
  if (!release_thread().take(held_)) drop(held_);
}

void LateRelease::hold(int dir_fd, const char* name) noexcept {
  if (!reserve()) return;
  UniqueFd fd(::openat(dir_fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  try {
    if (fd) {
      held_.push_back(std::move(fd));
      return;
    }
  } catch (...) {
    // No memory for one more: this one goes in place.
  }
  held.fetch_sub(1);
}

void LateRelease::hold(UniqueFd fd) noexcept {
  if (!fd || !reserve()) return;  // closed here, in place
  try {
    held_.push_back(std::move(fd));
  } catch (...) {
    held.fetch_sub(1);
  }
}

void wait_for_late_releases() { release_thread().wait_idle(); }

std::size_t late_releases_held() noexcept { return held.load(); }

}  // namespace suite
