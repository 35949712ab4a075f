#include "tests/matrix/suite_report.h"

#include <optional>
#include <vector>

namespace matrix {

namespace {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// "test NAME ... ok" or "test NAME ... FAILED": the name and whether it passed.
std::optional<std::pair<std::string_view, bool>> status_line(std::string_view line) {
  constexpr std::string_view kStart = "test ", kOk = " ... ok", kFailed = " ... FAILED";
  if (!line.starts_with(kStart)) return std::nullopt;
  line.remove_prefix(kStart.size());
  if (line.ends_with(kOk)) return std::pair{line.substr(0, line.size() - kOk.size()), true};
  if (line.ends_with(kFailed)) return std::pair{line.substr(0, line.size() - kFailed.size()), false};
  return std::nullopt;
}

// "---- NAME stdout ----": the name.
std::optional<std::string_view> block_header(std::string_view line) {
  constexpr std::string_view kStart = "---- ", kEnd = " stdout ----";
  if (!line.starts_with(kStart) || !line.ends_with(kEnd) || line.size() < kStart.size() + kEnd.size()) {
    return std::nullopt;
  }
  return line.substr(kStart.size(), line.size() - kStart.size() - kEnd.size());
}

// A run record is its "tool run N: ..." line and the indented lines after
// it; the message follows the last record (the case's own output, such as
// the block scenario's NOTE lines, comes before the records). Without a
// record the whole block stands for the message.
std::string message_of(std::string_view block) {
  const std::vector<std::string_view> lines = split_lines(block);
  std::size_t start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("tool run ")) continue;
    start = i + 1;
    while (start < lines.size() && lines[start].starts_with("  ")) ++start;
  }
  std::size_t end = lines.size();
  while (end > start && lines[end - 1].empty()) --end;
  std::string message;
  for (std::size_t i = start; i < end; ++i) {
    if (i > start) message += '\n';
    message += lines[i];
  }
  return message;
}

}  // namespace

std::map<std::string, ScenarioOutcome, std::less<>> parse_suite_report(std::string_view report) {
  std::map<std::string, ScenarioOutcome, std::less<>> outcomes;
  const std::vector<std::string_view> lines = split_lines(report);
  std::size_t i = 0;
  // Status lines come first; a failure's message may hold anything, so
  // they are not looked for past the failures section's heading.
  for (; i < lines.size() && lines[i] != "failures:"; ++i) {
    if (const auto status = status_line(lines[i])) outcomes[std::string(status->first)] = {status->second, {}, {}};
  }
  // Only a header naming a failed scenario starts a block; the block runs
  // to the next such header or to the closing list.
  ScenarioOutcome* block = nullptr;
  for (++i; i < lines.size() && lines[i] != "failures:"; ++i) {
    if (const auto name = block_header(lines[i])) {
      const auto found = outcomes.find(*name);
      if (found != outcomes.end() && !found->second.passed) {
        block = &found->second;
        continue;
      }
    }
    if (block != nullptr) {
      block->block += lines[i];
      block->block += '\n';
    }
  }
  for (auto& [name, outcome] : outcomes) {
    if (!outcome.passed) outcome.message = message_of(outcome.block);
  }
  return outcomes;
}

}  // namespace matrix
