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

// Calls on_part with each part of `s` split on '.'; false when a part is
// empty, holds a character no identifier may, or on_part refuses it.
template <class OnPart>
bool each_identifier(std::string_view s, OnPart on_part) {
  for (;;) {
    const std::size_t dot = s.find('.');
    const std::string_view part = s.substr(0, dot);
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char) || !on_part(part)) return false;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

std::vector<std::string> split_identifiers(std::string_view s) {
  std::vector<std::string> parts;
  if (!s.empty()) {
    each_identifier(s, [&parts](std::string_view part) {
      parts.emplace_back(part);
      return true;
    });
  }
  return parts;
}

// The pieces of a valid version as views into its text, checked without
// allocating: the hook checks versions on its quiet path.
struct SemVerText {
  std::string_view core, prerelease, build;  // prerelease and build empty when absent
};

std::optional<SemVerText> split_semver(std::string_view text) {
  SemVerText v;
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    v.build = text.substr(plus + 1);
    if (!each_identifier(v.build, [](std::string_view) { return true; })) return std::nullopt;
    text = text.substr(0, plus);
  }
  // Pre-release identifiers may themselves hold hyphens: the first one ends the core.
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    v.prerelease = text.substr(dash + 1);
    const auto no_leading_zero = [](std::string_view id) { return !all_digits(id) || is_numeric_identifier(id); };
    if (!each_identifier(v.prerelease, no_leading_zero)) return std::nullopt;
    text = text.substr(0, dash);
  }
  int parts = 0;
  const auto numeric = [&parts](std::string_view id) { return ++parts <= 3 && is_numeric_identifier(id); };
  if (!each_identifier(text, numeric) || parts != 3) return std::nullopt;
  v.core = text;
  return v;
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
  const std::optional<SemVerText> pieces = split_semver(text);
  if (!pieces) return std::nullopt;
  std::vector<std::string> core = split_identifiers(pieces->core);
  return SemVer{std::move(core[0]), std::move(core[1]), std::move(core[2]), split_identifiers(pieces->prerelease),
                split_identifiers(pieces->build)};
}

bool is_valid_semver(std::string_view text) { return split_semver(text).has_value(); }

int compare_precedence(const SemVer& a, const SemVer& b) {
  if (const int c = compare_numeric(a.major, b.major); c != 0) return c;
  if (const int c = compare_numeric(a.minor, b.minor); c != 0) return c;
  if (const int c = compare_numeric(a.patch, b.patch); c != 0) return c;
  return compare_prerelease(a.prerelease, b.prerelease);
}

}  // namespace vesk
