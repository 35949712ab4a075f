/*
 * Asks the file system through error codes instead of exceptions, so a failed look-up comes back
 * as false and never throws.
 */
#include "scenarios/path_presence.h"

#include <system_error>

namespace scenarios {

namespace fs = std::filesystem;

bool exists_at(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !ec;
}

bool anything_at(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec)) && !ec;
}

}  // namespace scenarios
