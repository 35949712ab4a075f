#pragma once
// Semantic versions, SemVer 2.0.0: the grammar exactly (three numeric
// identifiers without leading zeros, optional pre-release and build
// metadata) and its precedence rules.
//
// Numeric identifiers are kept as digit strings and compared by length, then
// by digits: the grammar sets no upper bound, so no integer type could hold
// every valid version.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct SemVer {
  std::string major, minor, patch;
  std::vector<std::string> prerelease;  // empty: a normal version
  std::vector<std::string> build;       // ignored by precedence
};

std::optional<SemVer> parse_semver(std::string_view text);

bool is_valid_semver(std::string_view text);

// Negative, zero or positive as a has lower, equal or higher precedence than
// b. Versions that differ only in build metadata compare equal.
int compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace vesk
