#pragma once
// The storage of a removed file goes back to the file system when its last
// reference goes, and on a journalled file system (ext4) that, not the
// unlink, is what a removal spends its time on: the blocks and the inode
// are freed through the journal, which every writer on the machine shares.
// So the removal of a home takes a reference to each file and directory
// before it unlinks it and hands them here, and one thread of their own
// drops them while the suite goes on. Every name is gone when the removal
// returns; only the freeing of the storage follows, a moment later.
//
// At most kMostHeld references wait at any time, across all removals; a
// removal beyond them lets its files go in place, as without this, so the
// descriptors held stay bounded.

#include <cstddef>
#include <vector>

#include "toolkit/unique_fd.h"

namespace suite {

inline constexpr std::size_t kMostHeld = 64;

// The references one removal took, handed to the release thread when it
// ends (or dropped in place when that thread cannot be had).
class LateRelease {
 public:
  LateRelease() = default;
  ~LateRelease();
  LateRelease(const LateRelease&) = delete;
  LateRelease& operator=(const LateRelease&) = delete;

  // Takes a reference to `name` in `dir_fd` (not following a link), unless
  // kMostHeld are already held or it cannot be opened.
  void hold(int dir_fd, const char* name) noexcept;
  // Keeps `fd`, a descriptor already open on what goes, or closes it now
  // when kMostHeld are held.
  void hold(toolkit::UniqueFd fd) noexcept;

 private:
  std::vector<toolkit::UniqueFd> held_;
};

// Returns once every reference handed over so far has been dropped.
void wait_for_late_releases();

// How many references are held now (taken and not yet dropped).
std::size_t late_releases_held() noexcept;

}  // namespace suite
