#include "suite/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace suite {

namespace {

namespace fs = std::filesystem;

struct CloseDir {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

class Walk {
 public:
  // The entry `name` of the directory open as `parent_fd`, known as `path`.
  void remove(int parent_fd, const char* name, const fs::path& path) {
    struct stat status {};
    if (::fstatat(parent_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) note(path, errno);
      return;
    }
    if (S_ISDIR(status.st_mode)) empty_directory(parent_fd, name, path, status.st_mode);
    if (::unlinkat(parent_fd, name, S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
      note(path, errno);
    }
  }

  std::optional<RemovalFailure> failure() const { return failure_; }

 private:
  void empty_directory(int parent_fd, const char* name, const fs::path& path, mode_t mode) {
    // AT_SYMLINK_NOFOLLOW: should a link have taken the directory's place
    // since the stat, the change is refused instead of reaching through it.
    if ((mode & S_IRWXU) != S_IRWXU && ::fchmodat(parent_fd, name, (mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
      note(path, errno);
    }
    const int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      note(path, errno);
      return;
    }
    // Owns fd from here on, closed on every way out.
    const std::unique_ptr<DIR, CloseDir> directory(::fdopendir(fd));
    if (!directory) {
      note(path, errno);
      ::close(fd);
      return;
    }
    // Names first, removal after: removing while reading may skip entries.
    std::vector<std::string> names;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(directory.get());
      if (entry == nullptr) {
        if (errno != 0) note(path, errno);  // what was listed still goes
        break;
      }
      const std::string entry_name = entry->d_name;
      if (entry_name != "." && entry_name != "..") names.push_back(entry_name);
    }
    for (const std::string& entry_name : names) remove(fd, entry_name.c_str(), path / entry_name);
  }

  void note(const fs::path& path, int error_number) {
    if (!failure_) failure_ = RemovalFailure{path, error_number};
  }

  std::optional<RemovalFailure> failure_;
};

}  // namespace

std::optional<RemovalFailure> remove_tree(const fs::path& root) {
  std::error_code ec;
  fs::remove_all(root, ec);  // the usual case: nothing was locked
  if (!ec) return std::nullopt;
  Walk walk;
  walk.remove(AT_FDCWD, root.c_str(), root);
  return walk.failure();
}

}  // namespace suite
