#include "suite/home_dir.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "suite/case_context.h"
#include "suite/run_log.h"
#include "suite/tree_removal.h"
#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"
#include "toolkit/system_error.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail_in(const fs::path& root, int error_number) {
  toolkit::fail("cannot create a home directory in " + toolkit::quoted(root.native()) + ": " + toolkit::system_error_text(error_number));
}

// The system's temporary directory, looked up as std::filesystem does it,
// but without its check that the directory exists: mkdtemp makes that check
// and its error then names the directory.
fs::path temp_root() {
  fs::path root = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    if (const std::optional<std::string> value = toolkit::get_env(name); value && !value->empty()) {
      root = *value;
      break;
    }
  }
  // TMPDIR may be relative; the home is handed to a child in another cwd.
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  if (ec) fail_in(root, ec.value());
  return absolute;
}

// The case directories of the living HomeDirs and the other live
// directories, for the last resort, which takes the lock for good: from then
// on none is made, and none made again (live_dir_permit).
std::mutex live_mutex;
std::vector<fs::path> live;

fs::path make_unique_dir(std::string_view prefix) {
  const fs::path root = temp_root();
  fs::path made = make_live_dir(root, prefix);
  if (made.empty()) fail_in(root, errno);
  return made;
}

// A removal that met entries still being made or removed by a thread that
// goes on meanwhile: tried again while the directory is there.
constexpr int kLastResortPasses = 10;

// The case's directory, opened where it was made; one that cannot be opened
// leaves only its path to remove by.
toolkit::UniqueFd held_open(const fs::path& case_dir) {
  return toolkit::UniqueFd(::open(case_dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool same_directory(const fs::path& path, dev_t device, ino_t inode) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_dev == device &&
         status.st_ino == inode;
}

// Marks the case's directory as the top of a directory hierarchy (ext4's
// chattr +T), so that its home is placed in a block group of its own
// choosing instead of beside TMPDIR, where every suite on the machine makes
// and removes its homes. Without a journal, ext4 passes over each inode
// freed in the last minute before it reuses one, and in TMPDIR's group
// that walk made a new directory or file cost several times its own work.
// Other file systems have no such flag; nothing else changes.
void spread_from_tmpdir(const fs::path& case_dir) {
  const toolkit::UniqueFd fd(::open(case_dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  int flags = 0;
  if (!fd || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0 || (flags & FS_TOPDIR_FL) != 0) return;
  flags |= FS_TOPDIR_FL;
  ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags);
}

fs::path made_home(const fs::path& case_dir) {
  spread_from_tmpdir(case_dir);
  fs::path home = case_dir / "home";
  if (::mkdir(home.c_str(), 0700) != 0) {
    const int error_number = errno;
    remove_tree(case_dir);
    forget_live_dir(case_dir);
    fail_in(case_dir, error_number);
  }
  return home;
}


}  // namespace

// Made and noted as one step, so that the last resort never misses a
// directory that was just made.
fs::path make_live_dir(const fs::path& root, std::string_view prefix) {
  std::string name = (root / (std::string(prefix) + "-XXXXXX")).native();
  const std::lock_guard lock(live_mutex);
  if (::mkdtemp(name.data()) == nullptr) return {};
  try {
    live.emplace_back(name);
  } catch (...) {
    ::rmdir(name.c_str());
    errno = ENOMEM;
    return {};
  }
  return fs::path(std::move(name));
}

void forget_live_dir(const fs::path& dir) noexcept {
  const std::lock_guard lock(live_mutex);
  std::erase(live, dir);
}

std::unique_lock<std::mutex> live_dir_permit() { return std::unique_lock(live_mutex); }

void remove_live_homes() noexcept {
  // Never unlocked: the process dies of the signal next, and no case may
  // make a directory after this one's removal.
  live_mutex.lock();
  try {
    for (const fs::path& case_dir : live) {
      for (int pass = 0; pass < kLastResortPasses && remove_tree(case_dir); ++pass) {
      }
    }
  } catch (...) {
    // Out of memory on the way out: what is left stays.
  }
}

HomeDir::HomeDir(std::string_view prefix)
    : case_dir_(make_unique_dir(prefix)),
      case_fd_(held_open(case_dir_)),
      path_(made_home(case_dir_)),
      exceptions_at_entry_(std::uncaught_exceptions()) {
  if (struct stat status {}; case_fd_ && ::fstat(case_fd_.get(), &status) == 0) {
    device_ = status.st_dev;
    inode_ = status.st_ino;
  } else {
    case_fd_.reset();
  }
  note_home_created(path_);
}

fs::path HomeDir::case_dir_now() const {
  if (!case_fd_ || same_directory(case_dir_, device_, inode_)) return case_dir_;
  // The kernel's name for the open directory is where it is now.
  std::error_code ec;
  const fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(case_fd_.get()), ec);
  if (ec || !same_directory(now, device_, inode_)) return case_dir_;
  return now;
}

HomeDir::~HomeDir() {
  if (std::uncaught_exceptions() > exceptions_at_entry_ && keep_failed_homes()) {
    forget_live_dir(case_dir_);
    note_kept_home(path_);
    return;
  }
  note_home_released(path_);
  try {
    LateRelease late(case_late_releases());  // hands the storage on once the names are gone
    const std::optional<RemovalFailure> failure = remove_tree(case_dir_now(), late);
    late.hold(std::move(case_fd_));
    forget_live_dir(case_dir_);
    if (failure) {
      note_warning("could not remove " + toolkit::quoted(failure->path.native()) + ": " + failure->reason());
    }
  } catch (...) {
    // Out of memory while a home goes: nothing more can be said.
  }
}

}  // namespace suite
