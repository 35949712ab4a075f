/*
 * Renders the JSON data of a home to bytes and splits a sequence of turns into groups that start
 * together. Member values are written as they stand, so malformed JSON passes through; only keys
 * are escaped here.
 */
#include "model/home.h"

#include <cstdio>

namespace model {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of "ü" are negative and would pass for control characters
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonText::bytes() const {
  if (raw) return *raw;
  const char* between = pretty ? ",\n  " : ",";
  std::string out = pretty ? "{\n  " : "{";
  bool first = true;
  for (const Member& m : members) {
    if (m.key.empty()) {
      out += m.value;
      continue;
    }
    if (!first) out += between;
    first = false;
    out += json_string(m.key) + (pretty ? ": " : ":") + m.value;
  }
  out += pretty ? "\n}" : "}";
  return out + after;
}

const std::string* JsonText::value_of(const std::string& key) const {
  for (const Member& m : members) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

bool starts_with_next(const std::vector<Turn>& turns, std::size_t i) {
  return turns[i].with_next && i + 1 < turns.size() && turns[i].command == Command::hook_idle &&
         turns[i + 1].command == Command::hook_idle;
}

std::vector<std::vector<std::size_t>> turn_groups(const std::vector<Turn>& turns) {
  std::vector<std::vector<std::size_t>> groups;
  bool joined = false;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    // With with_next on turn 0 of three hooks, the groups are {0, 1} and {2}.
    if (!joined) groups.emplace_back();
    groups.back().push_back(i);
    joined = starts_with_next(turns, i);
  }
  return groups;
}

}  // namespace model
