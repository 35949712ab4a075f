/*
 * Takes write access to a path away for as long as an object lives, and gives it back afterwards.
 * The constructor notes the old mode, clears the write bits, adds the immutable flag when run as
 * root, and then tests the result with a real open. A constructor that throws gets no destructor
 * call, so the failures after the chmod call restore() themselves before they end the case.
 */
#include "robustness/inputs/read_only.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "toolkit/failure.h"
#include "toolkit/system_error.h"
#include "toolkit/unique_fd.h"

namespace robustness {

namespace {

[[noreturn]] void fail_setup(const std::filesystem::path& path, const std::string& why) {
  toolkit::fail("cannot make " + path.native() + " read-only: " + why);
}

// Sets or clears FS_IMMUTABLE_FL; the error number, or 0.
int set_immutable(const std::filesystem::path& path, bool on) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOFOLLOW
  // makes it fail on a symbolic link.
  const toolkit::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) return errno;
  int flags = 0;
  if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return errno;
  // The flags are read first and written back whole, so that the file's other attributes survive
  // the change.
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  if (::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) != 0) return errno;
  return 0;
}

// True when the suite itself can still write there.
bool still_writable(const std::filesystem::path& path) {
  if (!std::filesystem::is_directory(path)) {
    const toolkit::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    return static_cast<bool>(fd);
  }
  const std::filesystem::path probe = path / ".read-only-probe";
  // A directory is tested by making an entry in it. O_EXCL keeps the probe from opening, and then
  // unlinking, a file that was there before.
  const toolkit::UniqueFd fd(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return false;
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

ReadOnly::ReadOnly(std::filesystem::path path) : path_(std::move(path)) {
  struct stat status {};
  if (::lstat(path_.c_str(), &status) != 0) fail_setup(path_, toolkit::system_error_text(errno));
  mode_ = status.st_mode & 07777;
  // Clears the write bit of owner, group and others and leaves the rest: 0644 becomes 0444, 0755
  // becomes 0555.
  if (::chmod(path_.c_str(), mode_ & ~mode_t{0222}) != 0) fail_setup(path_, toolkit::system_error_text(errno));
  if (::geteuid() == 0) {
    if (const int error = set_immutable(path_, true); error != 0) {
      restore();
      fail_setup(path_, "the immutable attribute (needed as root): " + toolkit::system_error_text(error));
    }
    immutable_ = true;
  }
  if (still_writable(path_)) {
    restore();
    fail_setup(path_, "it is still writable");
  }
}

ReadOnly::~ReadOnly() { restore(); }

void ReadOnly::restore() noexcept {
  // The flag has to go before the mode comes back, since chmod is refused on an immutable file.
  if (immutable_) set_immutable(path_, false);
  immutable_ = false;
  ::chmod(path_.c_str(), mode_);
}

}  // namespace robustness
