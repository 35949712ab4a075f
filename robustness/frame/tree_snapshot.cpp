#include "robustness/frame/tree_snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "robustness/frame/content_digest.h"
#include "robustness/frame/path_set.h"
#include "toolkit/unique_fd.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

// The flags chattr sets (immutable, append-only, no-dump ...), not those
// the file system keeps for itself (extents, inline data), which change
// when a file of the same content is written anew.
constexpr std::uint32_t kSettableFlags = FS_FL_USER_MODIFIABLE;
constexpr std::uint64_t kAttributes =
    STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND | STATX_ATTR_NODUMP | STATX_ATTR_COMPRESSED;
constexpr std::size_t kBufferBytes = 64 * 1024;
// A file of more data stretches than this is judged by the first ones.
constexpr int kMostStretches = 4096;

fs::file_type type_of(mode_t mode) {
  if (S_ISREG(mode)) return fs::file_type::regular;
  if (S_ISDIR(mode)) return fs::file_type::directory;
  if (S_ISLNK(mode)) return fs::file_type::symlink;
  if (S_ISFIFO(mode)) return fs::file_type::fifo;
  if (S_ISSOCK(mode)) return fs::file_type::socket;
  if (S_ISCHR(mode)) return fs::file_type::character;
  if (S_ISBLK(mode)) return fs::file_type::block;
  return fs::file_type::unknown;
}

std::uint32_t settable_flags(int fd) {
  int flags = 0;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? static_cast<std::uint32_t>(flags) & kSettableFlags : 0;
}

// The names and values, in name order; 0 where there are none (or the file
// system keeps none). `list` and `get` are llistxattr and lgetxattr on a
// path, or flistxattr and fgetxattr on an open entry.
template <typename List, typename Get>
std::uint64_t xattr_digest(const List& list_names, const Get& get_value) {
  const ssize_t listed = list_names(nullptr, 0);
  if (listed <= 0) return 0;
  std::string list(static_cast<std::size_t>(listed), '\0');
  const ssize_t got = list_names(list.data(), list.size());
  if (got < 0) return errno == ERANGE ? 1 : 0;  // grew meanwhile: it changes, say so
  list.resize(static_cast<std::size_t>(got));
  std::vector<std::string_view> names;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names.emplace_back(std::string_view(list).substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  std::ranges::sort(names);
  ContentDigest digest;
  std::string value;
  for (const std::string_view name : names) {
    const std::string name_text(name);
    const ssize_t size = get_value(name_text.c_str(), nullptr, 0);
    value.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    const ssize_t read = size > 0 ? get_value(name_text.c_str(), value.data(), value.size()) : size;
    digest.add(name);
    digest.add(static_cast<std::uint64_t>(read));
    if (read > 0) digest.add(std::string_view(value).substr(0, static_cast<std::size_t>(read)));
  }
  return digest.value();
}

std::uint64_t xattr_digest(const fs::path& path) {
  return xattr_digest([&](char* list, std::size_t size) { return ::llistxattr(path.c_str(), list, size); },
                      [&](const char* name, void* value, std::size_t size) {
                        return ::lgetxattr(path.c_str(), name, value, size);
                      });
}

std::uint64_t xattr_digest(int fd) {
  return xattr_digest([&](char* list, std::size_t size) { return ::flistxattr(fd, list, size); },
                      [&](const char* name, void* value, std::size_t size) { return ::fgetxattr(fd, name, value, size); });
}

// Adds the bytes from `from` to `to` (end of file first), `budget` shrinking.
bool add_bytes(int fd, off_t from, off_t to, std::vector<char>& buffer, std::uint64_t& budget, ContentDigest& digest) {
  for (off_t at = from; at < to && budget > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - at, static_cast<off_t>(buffer.size())));
    const ssize_t got = ::pread(fd, buffer.data(), std::min<std::uint64_t>(want, budget), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    digest.add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    budget -= static_cast<std::uint64_t>(got);
    at += got;
  }
  return true;
}

// A file's data stretches, each as where it lies and its bytes while the
// budget lasts; a file system that cannot tell holes gives one stretch.
bool add_data(int fd, const struct stat& st, ContentDigest& digest) {
  // Most files are small: a buffer of the file's size (and a byte, should it
  // grow meanwhile) spares allocating and clearing 64 KiB for each.
  std::vector<char> buffer(static_cast<std::size_t>(std::clamp<off_t>(st.st_size + 1, 1, static_cast<off_t>(kBufferBytes))));
  std::uint64_t budget = kReadBudget;
  const bool sparse = static_cast<std::uint64_t>(st.st_blocks) * 512 < static_cast<std::uint64_t>(st.st_size);
  off_t at = 0;
  for (int stretch = 0; at < st.st_size; ++stretch) {
    off_t data = sparse ? ::lseek(fd, at, SEEK_DATA) : at;
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) data = at;
    off_t hole = sparse ? ::lseek(fd, data, SEEK_HOLE) : st.st_size;
    if (hole < 0) hole = st.st_size;
    if (stretch == kMostStretches) {
      digest.add(static_cast<std::uint64_t>(data));  // where the rest begins; not read
      break;
    }
    digest.add(static_cast<std::uint64_t>(data));
    digest.add(static_cast<std::uint64_t>(hole));
    if (!add_bytes(fd, data, hole, buffer, budget, digest)) return false;
    if (hole <= at) break;  // no progress: the file changed under us
    at = hole;
  }
  if (budget == 0 || at < st.st_size) {
    // Not read to its end: a rewrite shows in the time of the last change.
    digest.add(static_cast<std::uint64_t>(st.st_mtim.tv_sec));
    digest.add(static_cast<std::uint64_t>(st.st_mtim.tv_nsec));
  }
  return true;
}

// An entry as `statx` and what its type needs give it, looked up as `name`
// in `dir_fd` (AT_FDCWD and the whole path for a root). A directory is
// opened once, for its flags and attributes, and that descriptor is handed
// back for its listing; every other entry is looked at by `path`.
struct Looked {
  EntryState state;
  toolkit::UniqueFd directory;
};

Looked look_at(int dir_fd, const char* name, const fs::path& path, const ContentReader& content) {
  Looked looked;
  EntryState& state = looked.state;
  struct statx st {};
  if (::statx(dir_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &st) != 0) return looked;
  state.type = type_of(st.stx_mode);
  state.mode = static_cast<std::uint16_t>(st.stx_mode & 07777);
  state.uid = st.stx_uid;
  state.gid = st.stx_gid;
  state.links = st.stx_nlink;
  state.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  state.inode = st.stx_ino;
  state.attributes = static_cast<std::uint32_t>(st.stx_attributes & st.stx_attributes_mask & kAttributes);
  if (state.type == fs::file_type::directory) {
    looked.directory = toolkit::UniqueFd(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (looked.directory) {
      state.flags = settable_flags(looked.directory.get());
      state.xattrs = xattr_digest(looked.directory.get());
      return looked;
    }
  }
  state.xattrs = xattr_digest(path);
  if (state.type == fs::file_type::symlink) {
    std::error_code ec;
    state.digest = digest_of(fs::read_symlink(path, ec).native());
  } else if (state.type == fs::file_type::regular) {
    // A file that cannot be read keeps digest 0; its size still tells.
    state.size = st.stx_size;
    if (const std::optional<FileContent> read = content(FileAt{dir_fd, name, path})) {
      state.digest = read->digest;
      state.flags = read->flags;
    }
  }
  return looked;
}

struct CloseDir {
  void operator()(DIR* listing) const noexcept { ::closedir(listing); }
};

// Records what the open directory `fd` at `path` holds, `depth` levels
// below the root, and what its directories hold below them. Holds one
// descriptor a level.
void record_below(TreeSnapshot& snapshot, toolkit::UniqueFd fd, const fs::path& path, int depth,
                  const fs::path& left_out, const ContentReader& content) {
  DIR* opened = ::fdopendir(fd.get());
  if (opened == nullptr) return;  // cannot be listed: no children
  fd.release();
  const std::unique_ptr<DIR, CloseDir> listing(opened);
  while (const dirent* found = ::readdir(listing.get())) {
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    const fs::path below = path / name;
    if (below == left_out) continue;
    Looked looked = look_at(::dirfd(listing.get()), found->d_name, below, content);
    snapshot.add(below, looked.state);
    // A tree 100,000 levels deep would cost the descriptor limit and
    // gigabytes: the deepest directories are recorded, not entered.
    if (looked.directory && depth + 1 < kDeepestLevel) {
      record_below(snapshot, std::move(looked.directory), below, depth + 1, left_out, content);
    }
  }
}

}  // namespace

bool EntryState::operator==(const EntryState& other) const noexcept {
  return type == other.type && mode == other.mode && uid == other.uid && gid == other.gid && size == other.size &&
         digest == other.digest && xattrs == other.xattrs && flags == other.flags && attributes == other.attributes;
}

std::optional<std::string_view> TreeSnapshot::below_root(const fs::path& path) const {
  const std::string_view whole = path.native();
  const std::string_view root = root_.native();
  if (whole == root) return std::string_view();
  if (!whole.starts_with(root)) return std::nullopt;
  if (!root.ends_with('/')) {
    if (whole.size() == root.size() || whole[root.size()] != '/') return std::nullopt;
    return whole.substr(root.size() + 1);
  }
  return whole.substr(root.size());
}

fs::path TreeSnapshot::path_at(std::size_t at) const {
  const Slot& slot = slots_[at];
  return slot.length == 0 ? root_ : root_ / name_of(slot);
}

void TreeSnapshot::add(const fs::path& path, const EntryState& state) {
  const std::optional<std::string_view> below = below_root(path);
  if (!below) return;
  slots_.push_back({static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(below->size()), state});
  names_ += *below;
}

void TreeSnapshot::sort() {
  // The paths are unique, so no stable sort (which would take a buffer as
  // large as the entries) is needed.
  std::ranges::sort(slots_, [&](const Slot& a, const Slot& b) { return path_less(name_of(a), name_of(b)); });
}

const EntryState* TreeSnapshot::find(const fs::path& path) const {
  const std::optional<std::string_view> below = below_root(path);
  if (!below) return nullptr;
  const auto at = std::ranges::lower_bound(slots_, *below, path_less, [&](const Slot& slot) { return name_of(slot); });
  return at != slots_.end() && name_of(*at) == *below ? &at->state : nullptr;
}

const EntryState& TreeSnapshot::at(const fs::path& path) const {
  if (const EntryState* state = find(path)) return *state;
  throw std::out_of_range("no entry for " + path.native());
}

const char* TreeChange::what() const noexcept {
  if (before == nullptr) return "created";
  return after == nullptr ? "removed" : "changed";
}

void TreeSnapshot::each_difference(const TreeSnapshot& before, const TreeSnapshot& after,
                                   const std::function<void(const TreeChange&)>& visit) {
  std::size_t old = 0;
  std::size_t now = 0;
  while (old < before.slots_.size() || now < after.slots_.size()) {
    const bool old_left = old < before.slots_.size();
    const bool now_left = now < after.slots_.size();
    const std::string_view old_name = old_left ? before.name_of(before.slots_[old]) : std::string_view();
    const std::string_view now_name = now_left ? after.name_of(after.slots_[now]) : std::string_view();
    if (now_left && (!old_left || path_less(now_name, old_name))) {
      visit({after.path_at(now), nullptr, &after.slots_[now].state});
      ++now;
    } else if (old_left && (!now_left || path_less(old_name, now_name))) {
      visit({before.path_at(old), &before.slots_[old].state, nullptr});
      ++old;
    } else {
      if (!(before.slots_[old].state == after.slots_[now].state)) {
        visit({after.path_at(now), &before.slots_[old].state, &after.slots_[now].state});
      }
      ++old;
      ++now;
    }
  }
}

std::optional<FileContent> raw_content(const fs::path& path) { return raw_content(FileAt{AT_FDCWD, path.c_str(), path}); }

std::optional<FileContent> raw_content(const FileAt& file) {
  const toolkit::UniqueFd fd(::openat(file.dir_fd, file.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  ContentDigest digest;
  digest.add(static_cast<std::uint64_t>(st.st_size));
  if (!add_data(fd.get(), st, digest)) return std::nullopt;
  return FileContent{digest.value(), settable_flags(fd.get())};
}

TreeSnapshot snapshot_tree(const fs::path& root) { return snapshot_tree(root, fs::path()); }

TreeSnapshot snapshot_tree(const fs::path& root, const fs::path& left_out) {
  return snapshot_tree(root, left_out, [](const FileAt& file) { return raw_content(file); });
}

TreeSnapshot snapshot_tree(const fs::path& root, const fs::path& left_out, const ContentReader& content) {
  TreeSnapshot snapshot(root);
  Looked top = look_at(AT_FDCWD, root.c_str(), root, content);
  snapshot.add(root, top.state);
  // A root that is a link to a directory is listed where it leads.
  toolkit::UniqueFd listed = top.directory ? std::move(top.directory)
                                           : toolkit::UniqueFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listed) record_below(snapshot, std::move(listed), root, 0, left_out, content);
  snapshot.sort();
  return snapshot;
}

std::vector<TreeChange> tree_changes(const TreeSnapshot& before, const TreeSnapshot& after,
                                     const std::function<bool(const TreeChange&)>& allowed) {
  std::vector<TreeChange> changes;
  std::vector<TreeChange> removed;
  TreeSnapshot::each_difference(before, after, [&](const TreeChange& change) {
    if (!allowed(change)) (change.after == nullptr ? removed : changes).push_back(change);
  });
  changes.insert(changes.end(), std::make_move_iterator(removed.begin()), std::make_move_iterator(removed.end()));
  return changes;
}

}  // namespace robustness
