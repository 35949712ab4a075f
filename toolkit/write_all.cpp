/*
 * Repeats write until nothing is left, so empty input succeeds without a single call.
 */
#include "toolkit/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "toolkit/system_error.h"

namespace toolkit {

bool write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // After a short write the loop goes on behind it: 4 of 10 bytes taken leaves 6.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void write_all_or_throw(int fd, std::string_view bytes, const std::string& what) {
  if (!write_all(fd, bytes)) throw_system_error(errno, what);
}

}  // namespace toolkit
