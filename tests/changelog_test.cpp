/*
 * Guards the changelog fixtures byte for byte and the functions that write them into a directory.
 * The constants are checked first by size, line ends and content; the write tests then compare
 * files on disk with those same constants. Each write test works in a HomeDir of its own.
 */
#include "fixtures/changelog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "fixtures/file_io.h"
#include "suite/failure.h"
#include "suite/home_dir.h"

namespace {

// getline drops the line ends and yields no extra empty line after a final one, so a missing last
// newline goes unnoticed here and needs a check of its own.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Changelog, SixEntryFixtureHasTheExactLines) {
  const std::vector<std::string> expected = {
      "# Changelog", "",
      "## [1.10.10] - 2026-05-16", "",
      "- Multi-step test entry for 1.10.10.", "",
      "## [1.10.9] - 2026-05-15", "",
      "- Entry for 1.10.9.", "",
      "## [1.10.8] - 2026-05-14", "",
      "- Entry for 1.10.8.", "",
      "## [1.10.7] - 2026-05-13", "",
      "- Entry for 1.10.7.", "",
      "## [1.10.6] - 2026-05-12", "",
      "- Entry for 1.10.6.", "",
      "## [1.10.5] - 2026-05-11", "",
      "- Entry for 1.10.5.",
  };
  const std::string_view text = fixtures::kSixEntryChangelog;
  EXPECT_EQ(text.size(), 312u);
  // One newline per expected line: 2 for the heading, 4 for each of the first five entries and 3
  // for the last.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_EQ(text.find('\r'), std::string_view::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(lines_of(text), expected);
}

TEST(Changelog, OneEntryFixtureIsTheFiftyNineBytes) {
  EXPECT_EQ(fixtures::kOneEntryChangelog, "# Changelog\n\n## [1.10.9] - 2026-05-15\n\n- Entry for 1.10.9.\n");
  EXPECT_EQ(fixtures::kOneEntryChangelog.size(), 59u);
}

TEST(Changelog, EveryWriteLeavesTheSameBytes) {
  suite::HomeDir home;
  const auto file = home.path() / "CHANGELOG.md";
  // Longer than both fixtures, so a write that failed to truncate would leave a tail of x behind;
  // the second call in the loop would expose one that appends.
  fixtures::write_changelog_text(home.path(), std::string(4096, 'x'));
  for (int call = 0; call < 2; ++call) {
    fixtures::write_changelog(home.path());
    EXPECT_EQ(fixtures::read_whole_file(file), std::string(fixtures::kSixEntryChangelog));
  }
  fixtures::write_changelog_text(home.path(), fixtures::kOneEntryChangelog);
  EXPECT_EQ(fixtures::read_whole_file(file), std::string(fixtures::kOneEntryChangelog));
}

TEST(Changelog, WriteIntoMissingRootFailsWithSystemErrorAlone) {
  suite::HomeDir home;
  try {
    fixtures::write_changelog(home.path() / "missing");
    FAIL() << "write succeeded";
  } catch (const suite::Failure& failure) {
    // The exact comparison also proves that no path or other context is added to the message.
    EXPECT_STREQ(failure.message(), "No such file or directory (os error 2)");
  }
}

}  // namespace
