#pragma once
// Versions as the contract compares them: SemVer 2.0.0, read strictly, and
// its precedence (build metadata takes no part in it).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

struct Version {
  std::string major, minor, patch;       // digits, no leading zero
  std::vector<std::string> prerelease;   // dot-separated identifiers
  std::string build;                     // after '+', as written
};

// Absent for anything SemVer 2.0.0 does not call a version.
std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` ranks below, with or above `b`.
int precedence(const Version& a, const Version& b);

}  // namespace model
