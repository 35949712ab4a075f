#pragma once
// Everything below a directory as it stands, links not followed: each
// entry's type, permission bits and owner, its extended attributes and file
// attributes (immutable, append-only ...), a file's size and content digest,
// a link's target, and the link count with the inode it counts. Two
// snapshots give what was created, changed or removed.
//
// A snapshot keeps per entry only what the comparison needs: a digest in
// place of every content, and the path's bytes below the root in one shared
// string, about 100 bytes an entry in all.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace robustness {

struct EntryState {
  std::uint64_t size = 0;        // regular files
  std::uint64_t digest = 0;      // regular files: of the content; links: of the target
  std::uint64_t xattrs = 0;      // of the extended attributes' names and values; 0: none
  std::uint64_t device = 0;      // with `inode`, what `links` counts; not compared
  std::uint64_t inode = 0;
  std::uint32_t links = 0;       // the link count; not compared (see frame.h)
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::uint32_t flags = 0;       // FS_IOC_GETFLAGS, the settable ones, where the entry is opened
  std::uint32_t attributes = 0;  // statx's: immutable, append-only, no-dump, compressed
  std::uint16_t mode = 0;        // permission bits
  std::filesystem::file_type type = std::filesystem::file_type::unknown;

  std::filesystem::perms perms() const { return static_cast<std::filesystem::perms>(mode); }
  bool operator==(const EntryState& other) const noexcept;
};

// One path whose entry differs between two snapshots; the states point
// into them.
struct TreeChange {
  std::filesystem::path path;
  const EntryState* before = nullptr;  // null: created
  const EntryState* after = nullptr;   // null: removed

  const char* what() const noexcept;  // "created", "changed" or "removed"
  // What the entry is now, or was where it was removed.
  const EntryState& latest() const noexcept { return after != nullptr ? *after : *before; }
};

// Keyed by the absolute path, in the order of std::filesystem::path. An
// entry that cannot be examined is recorded with type `unknown`; a
// directory that cannot be listed has no children.
class TreeSnapshot {
 public:
  TreeSnapshot() = default;
  explicit TreeSnapshot(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const noexcept { return root_; }
  const EntryState* find(const std::filesystem::path& path) const;
  bool contains(const std::filesystem::path& path) const { return find(path) != nullptr; }
  const EntryState& at(const std::filesystem::path& path) const;  // throws std::out_of_range
  std::size_t size() const noexcept { return slots_.size(); }

  // For the walk that makes it: `path` is the root or below it. Sorted once
  // the walk is done.
  void add(const std::filesystem::path& path, const EntryState& state);
  void sort();

  // Calls `visit` with each change between two snapshots of the same root,
  // in path order. Only the paths that differ are ever made.
  static void each_difference(const TreeSnapshot& before, const TreeSnapshot& after,
                              const std::function<void(const TreeChange&)>& visit);

  class Iterator {
   public:
    using value_type = std::pair<std::filesystem::path, const EntryState&>;
    Iterator(const TreeSnapshot& snapshot, std::size_t at) : snapshot_(&snapshot), at_(at) {}
    value_type operator*() const { return {snapshot_->path_at(at_), snapshot_->slots_[at_].state}; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const noexcept { return at_ == other.at_; }

   private:
    const TreeSnapshot* snapshot_;
    std::size_t at_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, slots_.size()}; }

 private:
  struct Slot {
    std::uint32_t offset = 0;  // of the path below the root, in names_
    std::uint32_t length = 0;  // 0: the root itself
    EntryState state;
  };
  std::string_view name_of(const Slot& slot) const { return std::string_view(names_).substr(slot.offset, slot.length); }
  std::filesystem::path path_at(std::size_t at) const;
  // The path below the root, or absent when `path` is not the root or below it.
  std::optional<std::string_view> below_root(const std::filesystem::path& path) const;

  std::filesystem::path root_;
  std::string names_;
  std::deque<Slot> slots_;  // grows without copying what it holds
};

// How deep below the root a snapshot looks: a directory at this level is
// recorded, what it holds is not. The homes and stages are a few levels
// deep; a tool that buries a change further goes unseen, but one that makes
// a tree of any depth costs a snapshot a bounded number of descriptors and
// bounded memory a path.
inline constexpr int kDeepestLevel = 64;

// The digest and the settable flags of a regular file, or absent where it
// cannot be read.
struct FileContent {
  std::uint64_t digest = 0;
  std::uint32_t flags = 0;
};
// A regular file where a snapshot met it: `name` in the open directory
// `dir_fd` (AT_FDCWD and the whole path for a root), and its whole path. It
// is opened by name in its directory, so that no path is walked again.
struct FileAt {
  int dir_fd;
  const char* name;
  const std::filesystem::path& path;
};
// Read raw through a buffer of at most 64 KiB, so memory does not grow with
// the file. A sparse file is read only where it holds data (SEEK_DATA,
// SEEK_HOLE); past kReadBudget bytes of data the rest is judged by where its
// data lie, its size and its modification time, not read.
std::optional<FileContent> raw_content(const FileAt& file);
std::optional<FileContent> raw_content(const std::filesystem::path& path);
inline constexpr std::uint64_t kReadBudget = 64u << 20;

TreeSnapshot snapshot_tree(const std::filesystem::path& root);
// The same without `left_out` and what lies below it: nothing there is
// opened, so no lock that this process holds on a file there is lost (a
// close drops every POSIX lock the process has on the file).
TreeSnapshot snapshot_tree(const std::filesystem::path& root, const std::filesystem::path& left_out);
// The same with the content of each regular file as `content` gives it, for
// files that must not be read raw (it may call raw_content for the others).
using ContentReader = std::function<std::optional<FileContent>(const FileAt&)>;
TreeSnapshot snapshot_tree(const std::filesystem::path& root, const std::filesystem::path& left_out,
                           const ContentReader& content);

// The changes from `before` to `after` that `allowed` does not accept:
// created and changed entries in path order, then removed ones. They point
// into the snapshots.
std::vector<TreeChange> tree_changes(const TreeSnapshot& before, const TreeSnapshot& after,
                                     const std::function<bool(const TreeChange&)>& allowed);

}  // namespace robustness
