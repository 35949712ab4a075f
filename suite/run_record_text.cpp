/*
 * Renders one tool run as indented lines under a numbered headline. Both environments become
 * name-sorted maps of views, which are compared to print the entries set and then those removed.
 * The maps borrow from the caller's strings, so they stay local to the comparison. Streams and
 * payload share one formatter that tells a cut text from a whole one.
 */
#include "suite/run_record_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>

#include "toolkit/quote_bytes.h"

namespace suite {

namespace {

using Entries = std::map<std::string_view, std::string_view>;

// Without a '=', find gives npos and the whole entry is the name; value_of then gives an empty
// value.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::string_view value_of(std::string_view entry) {
  const std::size_t equals = entry.find('=');
  return equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
}

// By name; the first of two entries of one name is the one getenv finds.
Entries by_name(const std::vector<std::string>& environment) {
  Entries entries;
  for (const std::string& entry : environment) entries.emplace(name_of(entry), value_of(entry));
  return entries;
}

bool plain_name(std::string_view name) {
  // An empty name counts as not plain, so it shows as "" rather than as nothing.
  if (name.empty()) return false;
  for (const char c : name) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) return false;
  }
  return true;
}

// A name as it is when it is a plain identifier, else quoted.
std::string shown_name(std::string_view name) {
  return plain_name(name) ? std::string(name) : toolkit::quoted_bytes(name);
}

std::string shown_bytes(std::string_view bytes, std::uint64_t total) {
  std::string text = toolkit::quoted_bytes(bytes.substr(0, kRecordedBytes));
  // The total may exceed what bytes holds, so the cut is judged against it: 3 shown of 3 gives "(3
  // bytes)", 3 of 10 gives "(first 3 of 10 bytes)".
  const std::uint64_t shown = std::min(bytes.size(), kRecordedBytes);
  if (shown == total) return text + " (" + std::to_string(total) + (total == 1 ? " byte)" : " bytes)");
  return text + " (first " + std::to_string(shown) + " of " + std::to_string(total) + " bytes)";
}

std::string seconds_taken(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  return buffer;
}

void append_environment(std::string& text, const runner::RunRecord& record, const std::vector<std::string>& suite) {
  const Entries own = by_name(suite);
  const Entries tool = by_name(record.environment);
  for (const auto& [name, value] : tool) {
    // An equal value prints nothing: with A=1 B=2 in the suite and A=1 B=3 in the tool, only B is
    // shown as set.
    const auto found = own.find(name);
    if (found == own.end() || found->second != value)
      text += "  env set: " + shown_name(name) + "=" + toolkit::quoted_bytes(value) + "\n";
  }
  for (const auto& [name, value] : own) {
    if (!tool.contains(name)) text += "  env removed: " + shown_name(name) + "\n";
  }
}

}  // namespace

std::string run_record_text(const runner::RunRecord& record, std::size_t number,
                            const std::vector<std::string>& suite_environment) {
  std::string text = "tool run " + std::to_string(number) + ": " + record.status + " (wall time " +
                     seconds_taken(record.seconds) + " s)\n";
  text += "  argv:";
  for (const std::string& argument : record.argv) text += " " + toolkit::quoted_bytes(argument);
  text += "\n  cwd: " + toolkit::quoted_bytes(record.working_directory.native()) + "\n";
  append_environment(text, record, suite_environment);
  // An absent payload differs from an empty one, which prints as "" (0 bytes).
  if (record.payload)
    text += "  stdin: " + shown_bytes(*record.payload, record.payload->size()) + "\n";
  else
    text += "  stdin: none (closed at once)\n";
  text += "  stdout: " + shown_bytes(record.out.bytes, record.out.total) + "\n";
  text += "  stderr: " + shown_bytes(record.err.bytes, record.err.total) + "\n";
  return text;
}

}  // namespace suite
