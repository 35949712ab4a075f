/*
 * Creates a FIFO or a symbolic link at a given path; when the system refuses, as it does for a
 * path that exists already, the case ends with its error text.
 */
#include "robustness/inputs/odd_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "toolkit/failure.h"
#include "toolkit/system_error.h"

namespace robustness {

void make_fifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) toolkit::fail(toolkit::system_error_text(errno));
}

void make_symlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code ec;
  std::filesystem::create_symlink(target, link, ec);
  if (ec) toolkit::fail(toolkit::system_error_text(ec.value()));
}

}  // namespace robustness
