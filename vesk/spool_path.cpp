/*
 * Resolves the home to a real path, then adds the levels below it one by one, refusing the first
 * that is a symbolic link.
 */
#include "vesk/spool_path.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "vesk/diagnostics.h"
#include "vesk/perch.h"
#include "vesk/posix_io.h"
#include "vesk/spool.h"
#include "vesk/system_error.h"

namespace vesk {

namespace {

struct FreeDeleter {
  void operator()(char* p) const noexcept { std::free(p); }
};

// Given a null buffer, realpath allocates the result with malloc, hence the deleter. The returned
// path copies it before it is freed.
std::filesystem::path real_path(const std::filesystem::path& path) {
  const std::unique_ptr<char, FreeDeleter> resolved(::realpath(path.c_str(), nullptr));
  if (!resolved) throw_errno("cannot resolve " + display_escaped(path.string(), kShownPathLimit));
  return resolved.get();
}

}  // namespace

std::filesystem::path resolve_spool_path(const std::filesystem::path& home, std::string_view perch) {
  std::filesystem::path path = real_path(home);
  const std::array<std::string_view, 3> parts{kPerchesDirName, perch, kSpoolName};
  // Each level is checked as it is added, because a look at the finished path alone would test
  // just its last component.
  for (const std::string_view part : parts) {
    path /= part;
    if (is_symlink_at(AT_FDCWD, path.c_str())) {
      throw std::runtime_error(display_escaped(path.string(), kShownPathLimit) +
                               " is a symbolic link; left alone, nothing queued");
    }
  }
  return path;
}

}  // namespace vesk
