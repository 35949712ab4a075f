/*
 * Reads a version text into its parts and ranks two such results. Parsing cuts from the right,
 * build first, then prerelease, then the three core numbers, and gives nothing as soon as a part
 * breaks a rule. Numbers stay digit texts throughout, so their size has no limit, but ranking
 * relies on the parser having refused leading zeros.
 */
#include "model/semver.h"

#include <algorithm>

namespace model {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }
bool numeric_ok(std::string_view s) { return all_digits(s) && (s.size() == 1 || s[0] != '0'); }

// An empty text gives one empty part and "1..2" gives "1", "", "2", so stray dots reach the
// callers as empty parts, which they refuse.
std::vector<std::string> split_dots(std::string_view s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    parts.emplace_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool identifiers_ok(const std::vector<std::string>& ids, bool numeric_rule) {
  for (const std::string& id : ids) {
    if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char)) return false;
    // With the rule on, "01" fails but "01a" passes, since a letter makes it no number. Build
    // parts run with it off, so "+001" is accepted.
    if (numeric_rule && all_digits(id) && !numeric_ok(id)) return false;
  }
  return true;
}

// Numeric texts without leading zeros compare by length first.
int compare_numeric(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compare_identifier(const std::string& a, const std::string& b) {
  const bool an = all_digits(a), bn = all_digits(b);
  if (an && bn) return compare_numeric(a, b);
  // A number ranks below a word whatever its size, so 2 < 10 < alpha.
  if (an != bn) return an ? -1 : 1;
  return a < b ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version v;
  // The build is cut off before the dash is sought, because it may hold a hyphen itself:
  // "1.0.0+a-b" has no prerelease.
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (!identifiers_ok(split_dots(v.build), false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    v.prerelease = split_dots(text.substr(dash + 1));
    if (!identifiers_ok(v.prerelease, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  const std::vector<std::string> core = split_dots(text);
  if (core.size() != 3 || !std::all_of(core.begin(), core.end(), [](const std::string& n) { return numeric_ok(n); })) {
    return std::nullopt;
  }
  v.major = core[0];
  v.minor = core[1];
  v.patch = core[2];
  return v;
}

int precedence(const Version& a, const Version& b) {
  for (int c : {compare_numeric(a.major, b.major), compare_numeric(a.minor, b.minor),
                compare_numeric(a.patch, b.patch)}) {
    if (c != 0) return c;
  }
  // An empty list can only mean that no prerelease was written, as "1.0.0-" does not parse. The
  // version without one ranks higher: 1.0.0 above 1.0.0-rc.1.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    return a.prerelease.empty() == b.prerelease.empty() ? 0 : (a.prerelease.empty() ? 1 : -1);
  }
  const std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (const int c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  }
  // With all shared identifiers equal, the longer list wins: alpha.1 above alpha.
  return a.prerelease.size() == b.prerelease.size() ? 0 : (a.prerelease.size() < b.prerelease.size() ? -1 : 1);
}

}  // namespace model
