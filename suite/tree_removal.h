#pragma once
// Removal of a tree the suite owns but a tool may have locked itself out of
// (chmod 000, read-only directories). Without root's override, a directory
// without the owner's read, write and search permission cannot be emptied,
// so each directory gets them back on the way down before its entries go.
// Symbolic links are removed, never followed, also by the permission repair.

#include <filesystem>
#include <optional>

namespace suite {

struct RemovalFailure {
  std::filesystem::path path;  // the first path that could not be removed
  int error_number = 0;
};

// Removes `root` and everything under it; a `root` that is already gone is
// no failure. Whatever can go goes, also past a path that cannot.
std::optional<RemovalFailure> remove_tree(const std::filesystem::path& root);

}  // namespace suite
