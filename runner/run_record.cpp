#include "runner/run_record.h"

#include <sys/wait.h>

#include <cstdio>
#include <map>

#include "toolkit/quote_bytes.h"
#include "toolkit/signal_name.h"

namespace runner {

namespace {

using Entries = std::map<std::string_view, std::string_view>;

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
  const std::uint64_t shown = std::min(bytes.size(), kRecordedBytes);
  if (shown == total) return text + " (" + std::to_string(total) + (total == 1 ? " byte)" : " bytes)");
  return text + " (first " + std::to_string(shown) + " of " + std::to_string(total) + " bytes)";
}

std::string seconds_taken(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  return buffer;
}

void append_environment(std::string& text, const RunRecord& record, const std::vector<std::string>& suite) {
  const Entries own = by_name(suite);
  const Entries tool = by_name(record.environment);
  for (const auto& [name, value] : tool) {
    const auto found = own.find(name);
    if (found == own.end() || found->second != value)
      text += "  env set: " + shown_name(name) + "=" + toolkit::quoted_bytes(value) + "\n";
  }
  for (const auto& [name, value] : own) {
    if (!tool.contains(name)) text += "  env removed: " + shown_name(name) + "\n";
  }
}

}  // namespace

std::string status_words(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit code " + std::to_string(WEXITSTATUS(wait_status));
  if (!WIFSIGNALED(wait_status)) return "wait status " + std::to_string(wait_status);
  const int signal_number = WTERMSIG(wait_status);
  std::string text = "signal " + std::to_string(signal_number);
  if (const std::string name = toolkit::signal_name(signal_number); !name.empty()) text += " (" + name + ")";
  return text;
}

std::string seconds_text(std::chrono::milliseconds limit) {
  std::string text = std::to_string(limit.count() / 1000);
  if (const auto rest = limit.count() % 1000; rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text;
}

std::string timed_out_words(std::chrono::milliseconds limit) { return "timed out after " + seconds_text(limit) + " s"; }

std::string held_open_words(std::chrono::milliseconds limit) {
  return "but a process it left behind still held its output open after " + seconds_text(limit) + " s";
}

std::string render_run_record(const RunRecord& record, std::size_t number,
                              const std::vector<std::string>& suite_environment) {
  std::string text = "tool run " + std::to_string(number) + ": " + record.status + " (wall time " +
                     seconds_taken(record.seconds) + " s)\n";
  text += "  argv:";
  for (const std::string& argument : record.argv) text += " " + toolkit::quoted_bytes(argument);
  text += "\n  cwd: " + toolkit::quoted_bytes(record.working_directory.native()) + "\n";
  append_environment(text, record, suite_environment);
  if (record.payload)
    text += "  stdin: " + shown_bytes(*record.payload, record.payload->size()) + "\n";
  else
    text += "  stdin: none (closed at once)\n";
  text += "  stdout: " + shown_bytes(record.stdout_bytes, record.stdout_total) + "\n";
  text += "  stderr: " + shown_bytes(record.stderr_bytes, record.stderr_total) + "\n";
  return text;
}

}  // namespace runner
