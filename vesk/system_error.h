#pragma once
// The one kind of failure the commands report: what we were doing, and the
// system's error. Callers turn it into one line on standard error.

#include <cerrno>
#include <string>
#include <system_error>

namespace vesk {

[[noreturn]] inline void throw_errno(const std::string& what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace vesk
