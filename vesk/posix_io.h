#pragma once
// Thin wrappers over the system calls the tool uses, each retried on EINTR.
// Every read is bounded: inputs come from files anyone may have written.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "vesk/unique_fd.h"

namespace vesk {

enum class ReadStatus {
  ok,         // bytes hold the whole content
  missing,    // no such file (ENOENT or ENOTDIR on the way)
  too_large,  // more than the limit; bytes are not kept
  failed,     // any other error, or not a regular file; error says which
};

struct ReadResult {
  ReadStatus status = ReadStatus::failed;
  std::string bytes;
  int error = 0;
};

// Opens `name` relative to `dirfd` (AT_FDCWD for a plain path) read-only and
// non-blocking, so a FIFO planted in its place cannot hang the hook; anything
// but a regular file counts as failed.
ReadResult read_regular_file_at(int dirfd, const char* name, std::size_t limit);
ReadResult read_regular_file(const std::string& path, std::size_t limit);

// One open and one read into `buffer`, for small files read by the
// thousand (descriptors): no fstat and no second read. Whatever is odd about
// the file shows in the bytes or as an error: a file larger than the buffer
// fills it, and a FIFO or socket reads as empty or fails, for the open is
// non-blocking and a last component that is a symbolic link is refused.
// Returns the number of bytes read, or -1 on failure.
ssize_t read_once_at(int dirfd, const char* name, std::span<char> buffer) noexcept;

// Reads a stream (standard input) to its end, or until it proves longer
// than the limit; a writer that has not ended it within `wait` counts as
// failed (ETIMEDOUT), so a pipe held open cannot hang the reader. A terminal
// with nothing ready ends at once, so a hand-run hook does not wait.
ReadResult read_stream(int fd, std::size_t limit, std::chrono::milliseconds wait);

// Whether `name` relative to `dirfd` is a symbolic link itself.
bool is_symlink_at(int dirfd, const char* name) noexcept;

// Writes everything; false with errno set on failure.
bool write_all(int fd, std::string_view bytes) noexcept;

int open_retry(const char* path, int flags, unsigned mode = 0) noexcept;
int openat_retry(int dirfd, const char* path, int flags, unsigned mode = 0) noexcept;

}  // namespace vesk
