/*
 * Writes the new content to a hidden file beside the target and renames it into place as the last
 * step that can fail. Until then the target is only examined, for its mode.
 */
#include "vesk/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "vesk/posix_io.h"
#include "vesk/system_error.h"
#include "vesk/temporary_file.h"
#include "vesk/unique_fd.h"

namespace vesk {

namespace {

constexpr mode_t kNewFileMode = 0644;

mode_t mode_to_keep(const std::string& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) return kNewFileMode;
    throw_errno("cannot examine " + target);
  }
  return status.st_mode & 07777;
}

}  // namespace

void replace_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  const std::string target_path = target.string();
  const mode_t mode = mode_to_keep(target_path);
  // For dir/a.txt this gives dir/.a.txt.XXXXXX. The same directory matters because rename cannot
  // cross file systems.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd) throw_errno("cannot create a temporary file beside " + target_path);
  TemporaryFile temporary(pattern);
  // mkostemp creates the file with 0600, and fchmod, unlike a creation mode, is not narrowed by
  // the umask.
  if (::fchmod(fd.get(), mode) != 0) throw_errno("cannot set the mode of " + temporary.path());
  if (!write_all(fd.get(), bytes)) throw_errno("cannot write " + temporary.path());
  fsync_or_throw(fd.get(), "cannot flush " + temporary.path());
  fd.reset();
  if (::rename(temporary.path().c_str(), target_path.c_str()) != 0) throw_errno("cannot replace " + target_path);
  // The temporary name is gone after the rename, so there is nothing left to remove.
  temporary.keep();
}

}  // namespace vesk
