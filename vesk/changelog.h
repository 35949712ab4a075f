#pragma once
// Release steps between two versions, from the plug-in's CHANGELOG.md.
//
// A release is a heading line `## [X] - YYYY-MM-DD` (a trailing CR or blanks
// are tolerated); every other line, and every heading whose version or date
// does not parse, is skipped. The steps from old to new are the distinct
// releases X with old < X <= new in semantic-version precedence, at least 1:
// a real transition is never zero steps, whatever the changelog lacks. A
// missing, unreadable or oversized changelog, and a downgrade, count 1.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr const char* kChangelogName = "CHANGELOG.md";
inline constexpr std::size_t kChangelogLimit = 8 * 1024 * 1024;

struct ChangelogSpan {
  unsigned long long step_count = 1;
  std::optional<std::string> old_date;  // of the heading for the old version
  std::optional<std::string> new_date;  // of the heading for the new version
};

// Both versions must be valid semantic versions.
ChangelogSpan scan_changelog(std::string_view text, std::string_view old_version, std::string_view new_version);

// Reads CHANGELOG.md in the plug-in root; no root means no changelog.
ChangelogSpan read_changelog_span(const std::optional<std::filesystem::path>& plugin_root,
                                  std::string_view old_version, std::string_view new_version);

}  // namespace vesk
