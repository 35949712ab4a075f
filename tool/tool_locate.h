#pragma once
// The two halves of tool_command()'s lookup, apart so that every directory
// layout can be tried without moving the running executable.

#include <filesystem>

namespace tool {

// `vesk` in the directory of own_executable, or in that directory's parent
// when it is named `deps`. Fails, naming VESK_EXE, when no such entry exists.
std::filesystem::path tool_beside(const std::filesystem::path& own_executable);

// Fails with "vesk binary must be built: <path>: <error>" unless path names a
// regular file (symbolic links followed).
void require_built_tool(const std::filesystem::path& path);

}  // namespace tool
