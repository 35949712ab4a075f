/*
 * Assembles the argument and environment lists for a child process as owned strings, giving
 * nullopt for input that C strings cannot carry. CStringVector turns a list of strings into a
 * null-terminated pointer array.
 */
#include "toolkit/exec_vectors.h"

#include <algorithm>
#include <string_view>

extern char** environ;

namespace toolkit {

namespace {

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool valid_name(std::string_view name) {
  // With '=' in it, a name "A=B" set to "c" would read back as A set to "B=c".
  return !name.empty() && !holds_nul(name) && name.find('=') == std::string_view::npos;
}

// An entry without '=' is kept whole under its own text as name.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool changed(const EnvChanges& changes, std::string_view name) {
  return std::any_of(changes.begin(), changes.end(), [&](const auto& change) { return change.first == name; });
}

}  // namespace

CStringVector::CStringVector(std::vector<std::string> strings) : strings_(std::move(strings)) {
  pointers_.reserve(strings_.size() + 1);
  // Points into strings_ itself: a short string may hold its characters inside the object, so
  // moving or resizing strings_ later would leave pointers dangling.
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

std::optional<std::vector<std::string>> argument_vector(const std::string& program,
                                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> vector;
  vector.reserve(arguments.size() + 1);
  vector.push_back(program);
  vector.insert(vector.end(), arguments.begin(), arguments.end());
  if (std::any_of(vector.begin(), vector.end(), holds_nul)) return std::nullopt;
  return vector;
}

std::optional<std::vector<std::string>> environment_with(const EnvChanges& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    // Drops each inherited entry of a changed name, duplicates included; the loop below adds back
    // those with a value, so FOO=1 set to 2 leaves just FOO=2.
    if (!changed(changes, name_of(*entry))) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : changes) {
    // Names are checked for removals too, so removing an empty name also gives nullopt.
    if (!valid_name(name) || (value && holds_nul(*value))) return std::nullopt;
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

}  // namespace toolkit
