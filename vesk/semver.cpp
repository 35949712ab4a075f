/*
 * Parsing cuts the text from the back: build metadata after the first '+', then the pre-release
 * after the first '-', and the rest must be the three-part core. One splitter serves all three,
 * with the numeric rules added where they apply. Comparison goes through major, minor, patch and
 * pre-release and stops at the first difference. It relies on the parser having refused leading
 * zeros, because digit strings are ordered by length first.
 */
#include "vesk/semver.h"

#include <algorithm>

namespace vesk {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// True for an empty string as well, so is_numeric_identifier tests for that itself.
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// <numeric identifier>: "0" or a positive digit followed by digits.
bool is_numeric_identifier(std::string_view s) {
  return !s.empty() && all_digits(s) && (s.size() == 1 || s.front() != '0');
}

// Splits on '.', each part a non-empty run of identifier characters.
std::optional<std::vector<std::string>> split_identifiers(std::string_view s) {
  std::vector<std::string> parts;
  for (;;) {
    // A leading, trailing or doubled dot, or empty input, gives an empty part and fails the whole
    // split: "1..2" stops at its second part.
    const std::size_t dot = s.find('.');
    const std::string_view part = s.substr(0, dot);
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return std::nullopt;
    parts.emplace_back(part);
    if (dot == std::string_view::npos) return parts;
    s.remove_prefix(dot + 1);
  }
}

// Without leading zeros the longer number is the larger: "10" beats "9" on size alone, while "10"
// and "12" are settled by their characters.
int compare_numeric(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// One pre-release identifier: numeric ones compare numerically and rank
// below alphanumeric ones, which compare in ASCII order.
int compare_identifier(std::string_view a, std::string_view b) {
  const bool a_num = all_digits(a), b_num = all_digits(b);
  if (a_num && b_num) return compare_numeric(a, b);
  if (a_num != b_num) return a_num ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compare_prerelease(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // A normal version ranks above any of its pre-releases.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  const std::size_t n = std::min(a.size(), b.size());
  // The first unequal pair decides: alpha.2 against alpha.10 ties on "alpha", then 2 ranks below
  // 10.
  for (std::size_t i = 0; i < n; ++i) {
    if (const int c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  // When one list is a prefix of the other, the longer ranks higher: alpha is below alpha.1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  // The '+' must be cut first, since build metadata may hold hyphens: in "1.0.0+a-b" the '-'
  // starts no pre-release.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    auto build = split_identifiers(text.substr(plus + 1));
    if (!build) return std::nullopt;
    v.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // Pre-release identifiers may themselves hold hyphens: the first one ends the core.
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = split_identifiers(text.substr(dash + 1));
    if (!pre) return std::nullopt;
    // Build identifiers skip this test: "1.0.0+01" is valid, "1.0.0-01" is not, and "1.0.0-0a"
    // passes because it is not all digits.
    for (const std::string& id : *pre) {
      if (all_digits(id) && !is_numeric_identifier(id)) return std::nullopt;
    }
    v.prerelease = std::move(*pre);
    text = text.substr(0, dash);
  }
  auto core = split_identifiers(text);
  if (!core || core->size() != 3) return std::nullopt;
  for (const std::string& id : *core) {
    if (!is_numeric_identifier(id)) return std::nullopt;
  }
  v.major = std::move((*core)[0]);
  v.minor = std::move((*core)[1]);
  v.patch = std::move((*core)[2]);
  return v;
}

int compare_precedence(const SemVer& a, const SemVer& b) {
  if (const int c = compare_numeric(a.major, b.major); c != 0) return c;
  if (const int c = compare_numeric(a.minor, b.minor); c != 0) return c;
  if (const int c = compare_numeric(a.patch, b.patch); c != 0) return c;
  return compare_prerelease(a.prerelease, b.prerelease);
}

}  // namespace vesk
