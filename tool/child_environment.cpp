/*
 * Builds the argument and environment lists for a child from a command, without touching this
 * process's own environment. Both builders give nothing if a string cannot be passed on, so
 * callers must check before wrapping the lists in CStringVector for the spawn call.
 */
#include "tool/child_environment.h"

#include <algorithm>
#include <string_view>

extern char** environ;

namespace tool {

namespace {

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool valid_name(std::string_view name) {
  return !name.empty() && !holds_nul(name) && name.find('=') == std::string_view::npos;
}

// An entry without '=' is kept whole under its own text as name.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool changed(const ToolCommand& command, std::string_view name) {
  const auto& changes = command.env_changes();
  return std::any_of(changes.begin(), changes.end(), [&](const auto& change) { return change.first == name; });
}

}  // namespace

CStringVector::CStringVector(std::vector<std::string> strings) : strings_(std::move(strings)) {
  // The pointers lead into strings_, for short strings into the string objects themselves, so
  // strings_ must not change afterwards. The extra slot is for the closing null.
  pointers_.reserve(strings_.size() + 1);
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

std::optional<std::vector<std::string>> child_arguments(const ToolCommand& command) {
  std::vector<std::string> arguments;
  arguments.reserve(command.args().size() + 1);
  arguments.push_back(command.program().native());
  arguments.insert(arguments.end(), command.args().begin(), command.args().end());
  if (std::any_of(arguments.begin(), arguments.end(), holds_nul)) return std::nullopt;
  return arguments;
}

std::optional<std::vector<std::string>> child_environment(const ToolCommand& command) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    // Drops set and removed names alike, so a set PATH does not also appear with its old value.
    if (!changed(command, name_of(*entry))) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : command.env_changes()) {
    // Removals are checked too: removing A=B yields nothing.
    if (!valid_name(name) || (value && holds_nul(*value))) return std::nullopt;
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

}  // namespace tool
