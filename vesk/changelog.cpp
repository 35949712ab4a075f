/*
 * Walks the changelog text once, line by line, keeping the versions inside the range and the first
 * date found for each end, then sorts and deduplicates those versions to get the count. The
 * file-reading entry point sits on top and turns a failed read into the default span, so its
 * caller gets a count of 1 and no dates instead of an error. Parsed headings are views into the
 * text, so what outlives the scan is copied out as strings.
 */
#include "vesk/changelog.h"

#include <algorithm>
#include <vector>

#include "vesk/posix_io.h"
#include "vesk/seams.h"
#include "vesk/semver.h"

namespace vesk {

namespace {

struct Heading {
  std::string_view version;
  std::string_view date;
};

bool digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Needs two characters already known to be digits: "05" gives 5.
int two_digits(std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

// YYYY-MM-DD with a month 01-12 and a day 01-31.
bool is_date(std::string_view s) {
  // The length test comes first because the indexing and slices below rely on all ten characters
  // being there.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  if (!digits(s.substr(0, 4)) || !digits(s.substr(5, 2)) || !digits(s.substr(8, 2))) return false;
  const int month = two_digits(s.substr(5, 2)), day = two_digits(s.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::optional<Heading> parse_heading(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  constexpr std::string_view kOpen = "## [", kClose = "] - ";
  if (!line.starts_with(kOpen)) return std::nullopt;
  line.remove_prefix(kOpen.size());
  const std::size_t close = line.find(kClose);
  if (close == std::string_view::npos) return std::nullopt;
  // "## [1.10.10] - 2026-05-16" splits into version "1.10.10" and date "2026-05-16".
  Heading h{line.substr(0, close), line.substr(close + kClose.size())};
  if (!is_date(h.date)) return std::nullopt;
  return h;
}

}  // namespace

ChangelogSpan scan_changelog(std::string_view text, std::string_view old_version, std::string_view new_version) {
  ChangelogSpan span;
  const auto old_v = parse_semver(old_version), new_v = parse_semver(new_version);
  if (!old_v || !new_v) return span;
  std::vector<SemVer> steps;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline consumes the rest, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto heading = parse_heading(line);
    if (!heading) continue;
    auto v = parse_semver(heading->version);
    if (!v) continue;
    const int vs_old = compare_precedence(*v, *old_v), vs_new = compare_precedence(*v, *new_v);
    if (vs_old == 0 && !span.old_date) span.old_date = std::string(heading->date);
    if (vs_new == 0 && !span.new_date) span.new_date = std::string(heading->date);
    // From 1.10.8 to 1.10.10, headings 1.10.9 and 1.10.10 are kept and 1.10.8 is not. The move
    // empties v, so this stays after the comparisons.
    if (vs_old > 0 && vs_new <= 0) steps.push_back(std::move(*v));
  }
  // A release listed twice is one step. Sorting keeps this O(n log n) for
  // a changelog of any length.
  const auto less = [](const SemVer& a, const SemVer& b) { return compare_precedence(a, b) < 0; };
  const auto same = [](const SemVer& a, const SemVer& b) { return compare_precedence(a, b) == 0; };
  const auto listed = static_cast<unsigned long long>(steps.size());
  std::sort(steps.begin(), steps.end(), less);
  // std::unique drops only neighbouring duplicates, hence the sort before it.
  const auto distinct = std::unique(steps.begin(), steps.end(), same) - steps.begin();
  span.step_count =
      std::max<unsigned long long>(1, seam::step_count(listed, static_cast<unsigned long long>(distinct)));
  return span;
}

ChangelogSpan read_changelog_span(const std::optional<std::filesystem::path>& plugin_root,
                                  std::string_view old_version, std::string_view new_version) {
  if (!plugin_root) return {};
  const ReadResult read = read_regular_file((*plugin_root / kChangelogName).string(), kChangelogLimit);
  if (read.status != ReadStatus::ok) return {};
  return scan_changelog(read.bytes, old_version, new_version);
}

}  // namespace vesk
