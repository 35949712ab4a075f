#pragma once
// The argument and environment vectors a child is started with, built fresh
// for each start so that this process's own environment is never changed.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace toolkit {

// In order of first change; nullopt marks a removal.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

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

// The program followed by its arguments; absent when one of them holds a
// NUL byte, which no C string can carry.
std::optional<std::vector<std::string>> argument_vector(const std::string& program,
                                                        const std::vector<std::string>& arguments);

// This process's `environ` at this moment with the changes applied: set
// names take their values, removed names are dropped. Absent when a change
// cannot be expressed (an empty name, a name with '=', a NUL byte).
std::optional<std::vector<std::string>> environment_with(const EnvChanges& changes);

}  // namespace toolkit
