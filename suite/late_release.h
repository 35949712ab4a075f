#pragma once
// The storage of a removed file goes back to the file system when its last
// reference goes, and that, not the unlink, is what a removal spends its
// time on: the blocks and the inode are freed through the file system's
// shared structures. So the removal of a home takes a reference to each
// file and directory before it unlinks it and hands them to the run's
// LateReleases, whose thread drops them while the suite goes on. Every name
// is gone when the removal returns; only the freeing of the storage follows,
// a moment later.
//
// The harness owns one LateReleases for its run (case_context.h hands it to
// the running case's removals) and joins its thread at the run's end, once
// everything handed over is dropped. At most kMostHeld references wait at
// any time; a removal beyond them, one without a LateReleases (outside a
// case) or one in a child forked while the thread ran lets its files go in
// place, as without this, so the descriptors held stay bounded.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "toolkit/unique_fd.h"

namespace suite {

inline constexpr std::size_t kMostHeld = 64;

// The thread that drops what the removals handed over, from the first
// removal to the end of its owner.
class LateReleases {
 public:
  LateReleases() = default;
  ~LateReleases();
  LateReleases(const LateReleases&) = delete;
  LateReleases& operator=(const LateReleases&) = delete;

  // Returns once every reference handed over so far has been dropped.
  void wait();
  // How many references are held now (taken and not yet dropped).
  std::size_t held() const noexcept { return held_.load(); }

 private:
  friend class LateRelease;

  bool reserve() noexcept;
  void drop(std::vector<toolkit::UniqueFd>& batch) noexcept;
  // False when the batch could not be taken; the caller drops it then.
  bool take(std::vector<toolkit::UniqueFd>& batch) noexcept;
  bool forked() const noexcept;
  void run() noexcept;

  std::atomic<std::size_t> held_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::vector<toolkit::UniqueFd>> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
  std::atomic<pid_t> owner_{0};  // the process the thread runs in, once started
};

// The references one removal took, handed to `releases` when it ends, or
// dropped in place then when there is none.
class LateRelease {
 public:
  explicit LateRelease(LateReleases* releases) noexcept : releases_(releases) {}
  ~LateRelease();
  LateRelease(const LateRelease&) = delete;
  LateRelease& operator=(const LateRelease&) = delete;

  // Takes a reference to `name` in `dir_fd` (not following a link), unless
  // kMostHeld are already held, there is no LateReleases, or it cannot be
  // opened.
  void hold(int dir_fd, const char* name) noexcept;
  // Keeps `fd`, a descriptor already open on what goes, or closes it now.
  void hold(toolkit::UniqueFd fd) noexcept;

 private:
  LateReleases* releases_;
  std::vector<toolkit::UniqueFd> held_;
};

}  // namespace suite
