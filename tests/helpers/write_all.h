#pragma once
// Shared by the stand-in tools: a whole write to a descriptor, however the
// pipe splits it.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace helpers {

// False on the first error other than EINTR.
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace helpers
