#pragma once
// Removal of a tree the suite owns but a tool may have locked itself out of
// (chmod 000, read-only directories) or pinned (as root: the immutable and
// append-only attributes, chattr +i / +a). Without root's override, a
// directory without the owner's read, write and search permission cannot be
// emptied, so each directory gets them back on the way down before its
// entries go; the attributes are cleared where they are set. Symbolic links
// are removed, never followed, also by the permission repair.
//
// The walk never crosses into another mount (a bind mount from the same
// file system too): a mount point and all under it are left as they are,
// and nothing is unmounted. It walks a tree of any depth holding at most
// four descriptors and memory in proportion to the depth's path, not to the
// tree: it keeps only the way back up. Given a LateRelease, it also keeps
// a reference to each regular file and directory it removes, up to the
// bound of late_release.h, so that their storage is freed off the
// caller's path.

#include <filesystem>
#include <optional>
#include <string>

#include "suite/late_release.h"

namespace suite {

struct RemovalFailure {
  std::filesystem::path path;  // the first path that could not be removed
  int error_number = 0;        // EXDEV: a mount point, left as it is

  // "Permission denied (os error 13)", or for a mount point "another file
  // system is mounted there; it is left as it is"
  std::string reason() const;
};

// Removes `root` and everything under it; a `root` that is already gone is
// no failure. Whatever can go goes, also past a path that cannot.
std::optional<RemovalFailure> remove_tree(const std::filesystem::path& root);
std::optional<RemovalFailure> remove_tree(const std::filesystem::path& root, LateRelease& late);

}  // namespace suite
