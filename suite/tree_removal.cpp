#include "suite/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/system_error.h"
#include "toolkit/unique_fd.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

constexpr int kPinned = FS_IMMUTABLE_FL | FS_APPEND_FL;

using toolkit::UniqueFd;

struct CloseDir {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

// What the walk needs to know of an entry, without following a link.
struct Entry {
  mode_t mode = 0;
  dev_t device = 0;
  std::uint64_t mount = 0;  // the mount's id; 0 where the kernel gives none
  ino_t inode = 0;
};

int look_at(int dir_fd, const char* name, Entry& entry) {
  struct statx status {};
  if (::statx(dir_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MODE | STATX_INO | STATX_MNT_ID,
              &status) != 0) {
    return errno;
  }
  entry.mode = status.stx_mode;
  entry.device = makedev(status.stx_dev_major, status.stx_dev_minor);
  entry.mount = (status.stx_mask & STATX_MNT_ID) != 0 ? status.stx_mnt_id : 0;
  entry.inode = status.stx_ino;
  return 0;
}

// Clears the immutable and append-only attributes where they are set; true
// when it did. Only root may, and only some file systems have them.
bool unpin(int fd) {
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags & kPinned) == 0) return false;
  flags &= ~kPinned;
  return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
}

// A regular file only: opening anything else (a device, a FIFO) may do more
// than open it.
bool unpin_file(int dir_fd, const char* name) {
  const UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  return fd && ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) && unpin(fd.get());
}

// Depth-first without recursion: the walk holds the directory it empties and
// climbs back through "..", checked against what it noted on the way down.
class Walk {
 public:
  explicit Walk(LateRelease* late) noexcept : late_(late) {}

  std::optional<RemovalFailure> remove(const fs::path& root) {
    Entry top;
    if (const int error = look_at(AT_FDCWD, root.c_str(), top); error != 0) {
      if (error != ENOENT) note(root.native(), error);
      return failure_;
    }
    if (!S_ISDIR(top.mode)) {
      if (::unlink(root.c_str()) != 0 && errno != ENOENT) note(root.native(), errno);
      return failure_;
    }
    top_ = top;
    path_ = root.native();
    if (!enter(AT_FDCWD, root.c_str(), top)) return failure_;
    for (;;) {
      if (std::optional<Below> below = next_directory()) {
        if (!enter(current_.get(), below->name.c_str(), below->entry)) left_.emplace(levels_.size(), below->name);
        continue;
      }
      if (levels_.size() == 1) break;
      if (!climb()) return failure_;
    }
    UniqueFd emptied = std::move(current_);
    if (::rmdir(root.c_str()) != 0 && errno != ENOENT) note(root.native(), errno);
    keep_for_release(std::move(emptied));
    return failure_;
  }

 private:
  struct Level {
    dev_t device;
    ino_t inode;
    std::size_t path_length;
  };

  bool crosses(const Entry& entry) const {
    return entry.device != top_.device || (entry.mount != 0 && top_.mount != 0 && entry.mount != top_.mount);
  }

  // Opens the directory `name` (of dir_fd) to empty it next; the root has
  // its whole path as its name.
  bool enter(int dir_fd, const char* name, const Entry& entry) {
    const bool root = levels_.empty();
    if (crosses(entry)) {
      note_below(name, EXDEV);
      return false;
    }
    // AT_SYMLINK_NOFOLLOW: should a link have taken the directory's place
    // since the look, the change is refused instead of reaching through it.
    if ((entry.mode & S_IRWXU) != S_IRWXU &&
        ::fchmodat(dir_fd, name, (entry.mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
      root ? note(path_, errno) : note_below(name, errno);
    }
    UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
      root ? note(path_, errno) : note_below(name, errno);
      return false;
    }
    unpin(fd.get());  // an immutable directory lets none of its entries go
    current_ = std::move(fd);
    if (!root) (path_ += '/') += name;
    levels_.push_back(Level{entry.device, entry.inode, path_.size()});
    return true;
  }

  // Back to the parent, and the emptied directory goes.
  bool climb() {
    const Level& parent = levels_[levels_.size() - 2];
    UniqueFd up(::openat(current_.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!up || ::fstat(up.get(), &status) != 0 || status.st_dev != parent.device || status.st_ino != parent.inode) {
      // Moved while the walk was below it: what is left stays.
      note(path_, up ? ESTALE : errno);
      return false;
    }
    const std::string name = path_.substr(parent.path_length + 1);
    UniqueFd emptied = std::exchange(current_, std::move(up));
    left_.erase(left_.lower_bound({levels_.size(), std::string()}), left_.end());
    levels_.pop_back();
    path_.resize(parent.path_length);
    if (::unlinkat(current_.get(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) leave(name, errno);
    keep_for_release(std::move(emptied));
    return true;
  }

  // A directory of the current one, as the listing's look found it.
  struct Below {
    std::string name;
    Entry entry;
  };

  // Removes every entry of the current directory that is no directory; the
  // first directory to empty, or absent when none is left.
  std::optional<Below> next_directory() {
    // A listing of its own: each pass starts at the first entry left.
    const int fd = ::openat(current_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* opened = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (opened == nullptr) {
      note(path_, errno);
      if (fd >= 0) ::close(fd);
      return std::nullopt;
    }
    const std::unique_ptr<DIR, CloseDir> listing(opened);  // closes fd too
    for (;;) {
      errno = 0;
      const dirent* found = ::readdir(listing.get());
      if (found == nullptr) {
        if (errno != 0) note(path_, errno);  // what was listed still goes
        return std::nullopt;
      }
      const std::string name = found->d_name;
      if (name == "." || name == ".." || left_.contains({levels_.size(), name})) continue;
      bool regular = found->d_type == DT_REG;
      if (found->d_type == DT_DIR || found->d_type == DT_UNKNOWN) {
        Entry entry;
        if (const int error = look_at(current_.get(), name.c_str(), entry); error != 0) {
          if (error != ENOENT) leave(name, error);
          continue;
        }
        if (S_ISDIR(entry.mode)) return Below{name, entry};
        regular = S_ISREG(entry.mode);
      }
      // Only a regular file has storage worth freeing elsewhere.
      if (regular && late_ != nullptr) late_->hold(current_.get(), name.c_str());
      unlink_entry(name);
    }
  }

  void unlink_entry(const std::string& name) {
    if (::unlinkat(current_.get(), name.c_str(), 0) == 0 || errno == ENOENT) return;
    int error = errno;
    if (error == EPERM && unpin_file(current_.get(), name.c_str())) {
      if (::unlinkat(current_.get(), name.c_str(), 0) == 0 || errno == ENOENT) return;
      error = errno;
    }
    leave(name, error);
  }

  // `name` of the current directory stays; later passes skip it.
  void leave(const std::string& name, int error_number) {
    note_below(name.c_str(), error_number);
    left_.emplace(levels_.size(), name);
  }

  // The last reference to a removed directory, dropped later when asked to.
  void keep_for_release(UniqueFd emptied) noexcept {
    if (late_ != nullptr) late_->hold(std::move(emptied));
  }

  // Only the first failure is kept, so only its path is ever spelt out.
  void note_below(const char* name, int error_number) {
    if (!failure_) note(path_ + "/" + name, error_number);
  }

  void note(const std::string& path, int error_number) {
    if (!failure_) failure_ = RemovalFailure{fs::path(path), error_number};
  }

  LateRelease* late_;             // where the last references go, or none: in place
  Entry top_;
  std::string path_;              // of the current directory
  std::vector<Level> levels_;     // the way back up, the root first
  std::set<std::pair<std::size_t, std::string>> left_;  // (level, name) that stay
  UniqueFd current_;
  std::optional<RemovalFailure> failure_;
};

}  // namespace

std::string RemovalFailure::reason() const {
  if (error_number == EXDEV) return "another file system is mounted there; it is left as it is";
  return toolkit::system_error_text(error_number);
}

std::optional<RemovalFailure> remove_tree(const fs::path& root) { return Walk(nullptr).remove(root); }

std::optional<RemovalFailure> remove_tree(const fs::path& root, LateRelease& late) { return Walk(&late).remove(root); }

}  // namespace suite
