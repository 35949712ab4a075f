#pragma once
// The argument and environment vectors handed to posix_spawn, built fresh
// for each run so that the suite's own environment is never changed.

#include <optional>
#include <string>
#include <vector>

#include "tool/tool_command.h"

namespace tool {

// Owned C strings and the null-terminated pointer array over them.
class CStringVector {
 public:
  explicit CStringVector(std::vector<std::string> strings);
  CStringVector(const CStringVector&) = delete;
  CStringVector& operator=(const CStringVector&) = delete;
  char* const* data() const noexcept { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// The program followed by the command's arguments; absent when one of them
// holds a NUL byte, which no C string can carry.
std::optional<std::vector<std::string>> child_arguments(const ToolCommand& command);

// The suite's `environ` at this moment with the command's changes applied:
// set names take their values, removed names are dropped. Absent when a
// change cannot be expressed (an empty name, a name with '=', a NUL byte).
std::optional<std::vector<std::string>> child_environment(const ToolCommand& command);

}  // namespace tool
