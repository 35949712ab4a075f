#pragma once
// A command's argument and environment vectors, as the toolkit builds them
// (toolkit/exec_vectors.h).

#include <optional>
#include <string>
#include <vector>

#include "runner/tool_command.h"

namespace runner {

// The program followed by the command's arguments; absent when one of them
// holds a NUL byte, which no C string can carry.
std::optional<std::vector<std::string>> child_arguments(const ToolCommand& command);

// The suite's `environ` at this moment with the command's changes applied:
// set names take their values, removed names are dropped. Absent when a
// change cannot be expressed (an empty name, a name with '=', a NUL byte).
std::optional<std::vector<std::string>> child_environment(const ToolCommand& command);

}  // namespace runner
