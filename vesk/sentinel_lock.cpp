/*
 * Polls a lock file with non-blocking flock calls until it is locked or the deadline passes, and
 * throws from the constructor on failure.
 */
#include "vesk/sentinel_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "vesk/posix_io.h"
#include "vesk/seams.h"
#include "vesk/system_error.h"

namespace vesk {

SentinelLock::SentinelLock(const std::filesystem::path& home, std::chrono::milliseconds wait) {
  const std::optional<std::string_view> name = seam::sentinel_lock_name(kSentinelLockName);
  if (!name) return;
  const std::string path = (home / *name).string();
  fd_.reset(open_retry(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
  if (!fd_) throw_errno("cannot open lock " + path);
  // flock has no timeout of its own: try, and back off between tries.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // The pauses run 0.5, 1, 2, 4, 8 and 16 ms, then stay at 20 ms.
  std::chrono::microseconds pause{500};
  for (;;) {
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) throw_errno("cannot lock " + path);
    const auto now = std::chrono::steady_clock::now();
    // Checked only after a failed try, so even a zero wait tries once. The sleep below is cut to
    // the time left, which puts the last try at about the deadline.
    if (now >= deadline) throw_errno("gave up waiting for lock " + path, ETIMEDOUT);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds{20000});
  }
}

}  // namespace vesk
