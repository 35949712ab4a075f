#pragma once
// The running program's own file, the one place it is looked up: a suite
// finds what was built or installed with it from there.

#include <filesystem>

namespace toolkit {

// /proc/self/exe resolved, so a program started through a symbolic link
// (an installed suite's bin/ entry) gets the file the link names. Throws
// std::system_error when it cannot be read.
std::filesystem::path own_executable();

}  // namespace toolkit
