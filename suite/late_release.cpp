#include "suite/late_release.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <utility>

namespace suite {

using toolkit::UniqueFd;

LateReleases::~LateReleases() {
  if (forked()) {
    thread_.detach();  // the thread stayed with the parent
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();  // after it dropped what is pending
}

bool LateReleases::reserve() noexcept {
  std::size_t now = held_.load();
  do {
    if (now >= kMostHeld) return false;
  } while (!held_.compare_exchange_weak(now, now + 1));
  return true;
}

void LateReleases::drop(std::vector<UniqueFd>& batch) noexcept {
  const std::size_t count = batch.size();
  batch.clear();  // the closes, where the storage goes
  held_.fetch_sub(count);
}

bool LateReleases::forked() const noexcept {
  const pid_t owner = owner_.load();
  return owner != 0 && owner != ::getpid();
}

bool LateReleases::take(std::vector<UniqueFd>& batch) noexcept {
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

void LateReleases::wait() {
  if (forked()) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

void LateReleases::run() noexcept {
  // Closing never needs a signal; the suite takes its signals on its interrupt helper thread.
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

LateRelease::~LateRelease() {
  if (held_.empty()) return;
  if (!releases_->take(held_)) releases_->drop(held_);
}

void LateRelease::hold(int dir_fd, const char* name) noexcept {
  if (releases_ == nullptr || !releases_->reserve()) return;
  UniqueFd fd(::openat(dir_fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  try {
    if (fd) {
      held_.push_back(std::move(fd));
      return;
    }
  } catch (...) {
    // No memory for one more: this one goes in place.
  }
  releases_->held_.fetch_sub(1);
}

void LateRelease::hold(UniqueFd fd) noexcept {
  if (!fd || releases_ == nullptr || !releases_->reserve()) return;  // closed here, in place
  try {
    held_.push_back(std::move(fd));
  } catch (...) {
    releases_->held_.fetch_sub(1);
  }
}

}  // namespace suite
