#include "toolkit/system_error.h"

#include <cerrno>

namespace toolkit {

std::string system_error_text(int error_number) {
  // generic_category() goes through strerror_r, so worker threads may call it.
  return std::generic_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

void throw_system_error(int error_number, const std::string& what) {
  throw std::system_error(error_number, std::generic_category(), what);
}

int checked_call(int result, const std::string& what) {
  if (result < 0) throw_system_error(errno, what);
  return result;
}

}  // namespace toolkit
