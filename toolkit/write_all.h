#pragma once
// A whole write to a descriptor, however a pipe or a signal splits it.

#include <string>
#include <string_view>

namespace toolkit {

// False, with errno set, on the first error other than EINTR.
bool write_all(int fd, std::string_view bytes) noexcept;

// The same, throwing std::system_error(errno, what) on that error.
void write_all_or_throw(int fd, std::string_view bytes, const std::string& what);

}  // namespace toolkit
