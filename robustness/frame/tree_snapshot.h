#pragma once
// Everything below a directory as it stands, links not followed: each
// entry's type, permission bits and owner, a file's size and content digest,
// a link's target. Two snapshots give what was created, changed or removed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace robustness {

struct EntryState {
  std::filesystem::file_type type = std::filesystem::file_type::unknown;
  std::filesystem::perms perms = std::filesystem::perms::unknown;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uintmax_t size = 0;       // regular files
  std::size_t digest = 0;        // regular files: hash of the content
  std::string link_target;       // symbolic links

  bool operator==(const EntryState&) const = default;
};

// Keyed by the absolute path. An entry that cannot be examined is recorded
// with type `unknown`; a directory that cannot be listed has no children.
using TreeSnapshot = std::map<std::filesystem::path, EntryState>;

// How deep below the root a snapshot looks: a directory at this level is
// recorded, what it holds is not. The homes and stages are a few levels
// deep; a tool that buries a change further goes unseen, but one that makes
// a tree of any depth costs a snapshot a bounded number of descriptors and
// bounded memory a path.
inline constexpr int kDeepestLevel = 64;

TreeSnapshot snapshot_tree(const std::filesystem::path& root);
// The same without `left_out` and what lies below it: nothing there is
// opened, so no lock that this process holds on a file there is lost (a
// close drops every POSIX lock the process has on the file).
TreeSnapshot snapshot_tree(const std::filesystem::path& root, const std::filesystem::path& left_out);
// The same with the content of each regular file as `content` gives it
// (absent: it cannot be read), for files that must not be read raw.
using ContentReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;
TreeSnapshot snapshot_tree(const std::filesystem::path& root, const std::filesystem::path& left_out,
                           const ContentReader& content);

struct TreeChange {
  std::filesystem::path path;
  const char* what;  // "created", "changed" or "removed"
};

// The changes from `before` to `after` that `allowed` does not accept:
// created and changed entries in path order, then removed ones.
std::vector<TreeChange> tree_changes(const TreeSnapshot& before, const TreeSnapshot& after,
                                     const std::function<bool(const TreeChange&)>& allowed);

}  // namespace robustness
