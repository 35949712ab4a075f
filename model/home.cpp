/*
 * Turns the data of an example into the exact bytes a tool reads, and tells from its turns which
 * version each runs under and which of them overlap. Standard input starts as the payload's JSON
 * text and then takes its odd bytes, padding and byte-order mark, in that order. The version
 * questions go through one lookup of the turn's variables, and their answer decides whether a turn
 * may share its start with a neighbour, from which the groups are built.
 */
#include "model/home.h"

#include <cstdio>

#include "model/semver.h"

namespace model {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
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

SpoolRow spool_row(const std::string& text) {
  SpoolRow row;
  const std::size_t first = text.find(' ');
  row.from = text.substr(0, first);
  // With fewer than two spaces there is no block; "a 1.0.0 1.1.0" gives sender a and the pair
  // 1.0.0, 1.1.0.
  if (first == std::string::npos) return row;
  const std::size_t second = text.find(' ', first + 1);
  if (second == std::string::npos) return row;
  row.block.emplace(text.substr(first + 1, second - first - 1), text.substr(second + 1));
  return row;
}

std::string JsonText::bytes() const {
  if (raw) return *raw;
  const char* between = pretty ? ",\n  " : ",";
  std::string out = pretty ? "{\n  " : "{";
  bool first = true;
  for (const Member& m : members) {
    // A comment leaves `first` alone, so one before the first member brings no stray comma.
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

namespace {

// Puts `member` ("key":value) first in the object the bytes begin with, or
// after them when they begin with no object.
std::string with_member(std::string bytes, const std::string& member) {
  if (bytes.empty() || bytes.front() != '{') return bytes + member;
  const std::size_t next = bytes.find_first_not_of(" \t\r\n", 1);
  // An empty object takes no comma, which would otherwise trail.
  const bool empty_object = next != std::string::npos && bytes[next] == '}';
  return bytes.insert(1, empty_object ? member : member + ",");
}

bool overlaps(const Turn& turn) {
  return (turn.command == Command::hook_idle || turn.command == Command::version_remind) && own_version_known(turn);
}

}  // namespace

std::string stdin_bytes(const Turn& turn) {
  std::string bytes = turn.payload.bytes();
  // A lone continuation byte and a truncated sequence, in a member the
  // contract does not read.
  if (turn.not_utf8) bytes = with_member(std::move(bytes), "\"cwd\":\"/home/us\x80" "er/pro\xc3" "ject\"");
  if (turn.payload_size > bytes.size()) {
    const std::string empty_padding = "\"padding\":\"\"";
    const std::size_t room = turn.payload_size - bytes.size();
    // The member's 12 fixed characters and a comma: 80 bytes of room take 67 letters. In an empty
    // object the comma is missing, and a space makes up the byte.
    const std::size_t overhead = empty_padding.size() + 1;
    if (room > overhead && !bytes.empty() && bytes.front() == '{') {
      bytes = with_member(std::move(bytes), "\"padding\":\"" + std::string(room - overhead, 'a') + "\"");
      if (bytes.size() < turn.payload_size) bytes.append(turn.payload_size - bytes.size(), ' ');
    } else {
      bytes.append(room, ' ');
    }
  }
  if (turn.bom) bytes.insert(0, "\xef\xbb\xbf");
  return bytes;
}

std::optional<std::optional<std::string>> variable(const Turn& turn, const std::string& name) {
  std::optional<std::optional<std::string>> found;
  for (const Variable& v : turn.variables) {
    // No early exit: the last entry of a name wins, as when they are applied in order.
    if (v.name == name) found = v.value;
  }
  return found;
}

bool own_version_known(const Turn& turn) {
  const auto override_version = variable(turn, "TAV_OVERRIDE_PKG_VERSION");
  return !override_version || (*override_version && parse_version(**override_version));
}

std::string own_version_of(const Turn& turn) {
  const auto override_version = variable(turn, "TAV_OVERRIDE_PKG_VERSION");
  return override_version && *override_version ? **override_version : turn.own_version;
}

bool starts_with_next(const std::vector<Turn>& turns, std::size_t i) {
  return turns[i].with_next && i + 1 < turns.size() && overlaps(turns[i]) && overlaps(turns[i + 1]);
}

std::vector<std::vector<std::size_t>> turn_groups(const std::vector<Turn>& turns) {
  std::vector<std::vector<std::size_t>> groups;
  bool joined = false;
  for (std::size_t i = 0; i < turns.size(); ++i) {
    if (!joined) groups.emplace_back();
    groups.back().push_back(i);
    // Turns 0 and 1 overlapping and 2 apart give {0, 1}, {2}; the first pass always opens a group.
    joined = starts_with_next(turns, i);
  }
  return groups;
}

}  // namespace model
