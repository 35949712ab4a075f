#pragma once
// Reading this process's environment. Reading never fails: a variable that
// cannot be read counts as unset.

#include <optional>
#include <string>
#include <vector>

namespace toolkit {

std::optional<std::string> get_env(const char* name);

// The whole environment as it is now, NAME=VALUE.
std::vector<std::string> current_environment();

}  // namespace toolkit
