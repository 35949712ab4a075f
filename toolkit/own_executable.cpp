/*
 * Reads the kernel's link to the running program and raises a failed read as an exception.
 */
#include "toolkit/own_executable.h"

#include <system_error>

namespace toolkit {

std::filesystem::path own_executable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::system_error(error, "/proc/self/exe");
  return path;
}

}  // namespace toolkit
