#pragma once
// The pieces of a whole-file replacement: a temporary file beside the target
// that goes away unless the rename over the target went through, and the
// flush that must come before that rename.

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "vesk/system_error.h"

namespace vesk {

// Removes the temporary file unless keep() was called after the rename.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const noexcept { return path_; }
  void keep() noexcept { path_.clear(); }

 private:
  std::string path_;
};

// fsync, retried on EINTR; std::system_error with `what` on failure.
inline void fsync_or_throw(int fd, const std::string& what) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) throw_errno(what);
  }
}

}  // namespace vesk
