#include "vesk/posix_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

namespace vesk {

namespace {

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// Waits until fd has something to read (or has ended or failed: the read
// tells which); false when the deadline passed first.
bool readable_before(int fd, const Deadline& deadline) noexcept {
  if (!deadline) return true;
  for (;;) {
    // Taken anew on each pass, so signals cannot stretch the wait. Rounding up makes 0.4 ms left
    // poll for 1 ms rather than 0, and the clamp matters because poll takes a negative timeout as
    // no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return true;  // let the read report it
  }
}

// What is ready on `fd` now, without waiting and without a poll first: the
// host has written and closed the payload before the hook reads it. -1 with
// EAGAIN when nothing is ready yet, or another error where the file cannot
// be read so (EOPNOTSUPP for a terminal, EINVAL on an older kernel).
ssize_t read_ready(int fd, char* buffer, std::size_t size) noexcept {
  iovec io{buffer, size};
  ssize_t n;
  do {
    n = ::preadv2(fd, &io, 1, -1, RWF_NOWAIT);
  } while (n < 0 && errno == EINTR);
  return n;
}

// One read; with a deadline, only a stream with nothing ready is waited on,
// and a terminal with nothing ready ends at once (a hook run by hand). -1
// with ETIMEDOUT once the deadline passed.
ssize_t read_within(int fd, char* buffer, std::size_t size, const Deadline& deadline) noexcept {
  if (deadline) {
    // Whatever stopped the read that does not wait, the plain one after the
    // wait reports it again if it is the stream's own error.
    const ssize_t ready = read_ready(fd, buffer, size);
    if (ready >= 0) return ready;
    if (::isatty(fd) == 1) return 0;
    if (!readable_before(fd, deadline)) {
      errno = ETIMEDOUT;
      return -1;
    }
  }
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ReadResult read_to_limit(int fd, std::size_t limit, std::size_t size_hint, const Deadline& deadline = {}) {
  ReadResult result;
  std::string& bytes = result.bytes;
  bytes.reserve(std::min(size_hint, limit) + 1);
  char buffer[16384];
  for (;;) {
    const std::size_t room = limit + 1 - bytes.size();
    const ssize_t n = read_within(fd, buffer, std::min(sizeof buffer, room), deadline);
    if (n < 0) {
      result.error = errno;
      result.bytes.clear();
      return result;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > limit) {
      result.status = ReadStatus::too_large;
      result.bytes.clear();
      return result;
    }
  }
  result.status = ReadStatus::ok;
  return result;
}

}  // namespace

int open_retry(const char* path, int flags, unsigned mode) noexcept {
  return openat_retry(AT_FDCWD, path, flags, mode);
}

int openat_retry(int dirfd, const char* path, int flags, unsigned mode) noexcept {
  int fd;
  do {
    fd = ::openat(dirfd, path, flags, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ReadResult read_regular_file_at(int dirfd, const char* name, std::size_t limit) {
  ReadResult result;
  // Follows a symbolic link, unlike read_once_at.
  UniqueFd fd(openat_retry(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    result.error = errno;
    result.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::missing : ReadStatus::failed;
    return result;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    result.error = errno;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return result;
  }
  // Spares reading a file already known to be too big; one that grows after fstat still meets the
  // loop's own limit.
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    result.status = ReadStatus::too_large;
    return result;
  }
  return read_to_limit(fd.get(), limit, static_cast<std::size_t>(st.st_size));
}

ReadResult read_regular_file(const std::string& path, std::size_t limit) {
  return read_regular_file_at(AT_FDCWD, path.c_str(), limit);
}

ssize_t read_once_at(int dirfd, const char* name, std::span<char> buffer) noexcept {
  const UniqueFd fd(openat_retry(dirfd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!fd) return -1;
  ssize_t n;
  do {
    n = ::read(fd.get(), buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  return n;
}

ReadResult read_stream(int fd, std::size_t limit, std::chrono::milliseconds wait) {
  // The deadline is fixed once, so a writer that trickles bytes gets no extra time.
  return read_to_limit(fd, limit, 4096, std::chrono::steady_clock::now() + wait);
}

bool is_symlink_at(int dirfd, const char* name) noexcept {
  struct stat st {};
  return ::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

bool write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the rest goes on the next pass.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace vesk
