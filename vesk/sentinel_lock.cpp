#include "vesk/sentinel_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "vesk/posix_io.h"
#include "vesk/system_error.h"

namespace vesk {

SentinelLock::SentinelLock(const std::filesystem::path& home) {
  const std::string path = (home / kSentinelLockName).string();
  fd_.reset(open_retry(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
  if (!fd_) throw_errno("cannot open lock " + path);
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) throw_errno("cannot lock " + path);
  }
}

}  // namespace vesk
