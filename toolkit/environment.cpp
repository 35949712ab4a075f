/*
 * Copies environment values and entries into strings of their own, so later changes to the
 * environment leave them intact.
 */
#include "toolkit/environment.h"

#include <cstdlib>

extern char** environ;

namespace toolkit {

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> current_environment() {
  std::vector<std::string> entries;
  // environ itself may be null, which gives an empty list.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace toolkit
