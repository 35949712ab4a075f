#pragma once
// The system's errors, the one way this project carries them: thrown as
// std::system_error by the toolkit, and shown as "<strerror> (os error N)"
// wherever a failure message names one.

#include <string>
#include <system_error>

namespace toolkit {

std::string system_error_text(int error_number);

// The error a toolkit call threw, in the same form.
inline std::string system_error_text(const std::system_error& error) { return system_error_text(error.code().value()); }

[[noreturn]] void throw_system_error(int error_number, const std::string& what);

// For calls that report failure as -1 and errno; gives the result otherwise.
int checked_call(int result, const std::string& what);

}  // namespace toolkit
