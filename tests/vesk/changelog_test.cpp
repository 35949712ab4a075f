/*
 * Checks how many releases lie between two versions in a changelog text, and which dates its
 * headings give them. Tables of cases go through one shared helper, which prints the whole
 * changelog when a count is wrong. The last test reads the changelog from a directory instead, and
 * expects the same floor of one step when there is no directory or no file.
 */
#include "vesk/changelog.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "fixtures/changelog.h"
#include "fixtures/file_io.h"
#include "tests/vesk/home_state.h"

namespace {

using fixtures::kOneEntryChangelog;
using fixtures::kSixEntryChangelog;

// The members are views, so any text built at run time must outlive the table that refers to it.
struct StepCase {
  std::string_view changelog, old_version, new_version;
  unsigned long long steps;
};

void expect_step_counts(std::span<const StepCase> cases) {
  for (const StepCase& c : cases) {
    EXPECT_EQ(vesk::scan_changelog(c.changelog, c.old_version, c.new_version).step_count, c.steps)
        << c.old_version << " -> " << c.new_version << " in:\n" << c.changelog;
  }
}

// The same release, listed again and again.
std::string repeated_heading(int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += "## [1.10.10] - 2026-05-16\n\n- Entry.\n\n";
  return text;
}

TEST(VeskChangelog, CountsReleasesAboveOldUpToNewAtLeastOne) {
  // Kept in a named static string because the table stores only a view; a temporary would be gone
  // before the cases are run.
  static const std::string kThousandTimes = repeated_heading(1000);
  // Each line spoils a heading in one way: month 13, no blanks around the dash, no brackets, a
  // leading zero, a two-digit year, a third hash, a version that is none, and bytes that are not
  // UTF-8. Were one of the first six accepted as 1.10.10, the count would still be 1, the same as
  // the floor.
  constexpr std::string_view kGarbage =
      "## [1.10.10] - 2026-13-01\n## [1.10.10]-2026-05-16\n## 1.10.10 - 2026-05-16\n## [01.10.10] - 2026-05-16\n"
      "## [1.10.10] - 26-05-16\n### [1.10.10] - 2026-05-16\n## [$(echo pwned)] - 2026-05-16\n\xff\xfe\n";
  // The old version is excluded and the new one included: from 1.10.4 to 1.10.7 the steps are
  // 1.10.5, 1.10.6 and 1.10.7, so 3. Numbers compare as numbers, which puts 1.10.10 above 1.10.9.
  // Build metadata does not make a new release, so 1.10.10+rebuild and 1.10.10 share one step.
  const StepCase cases[] = {
      {kSixEntryChangelog, "1.10.9", "1.10.10", 1},
      {kSixEntryChangelog, "1.10.5", "1.10.10", 5},
      {kOneEntryChangelog, "1.10.9", "1.10.10", 1},  // lacks the new version: floor, never 0
      {kSixEntryChangelog, "1.10.10", "1.10.5", 1},  // downgrade
      {kSixEntryChangelog, "1.10.4", "1.10.7", 3},
      {kSixEntryChangelog, "1.10.10-rc.1", "1.10.10", 1},
      {kSixEntryChangelog, "1.10.6", "1.10.9", 3},
      {"", "1.10.5", "1.10.10", 1},
      {kGarbage, "1.10.5", "1.10.10", 1},
      // A release listed twice is one step; CRLF and trailing blanks are tolerated.
      {"## [1.10.10] - 2026-05-16\r\n## [1.10.10+rebuild] - 2026-05-17  \n## [1.10.9] - 2026-05-15\r\n",
       "1.10.8", "1.10.10", 2},
      // A heading dated "unreleased" is no release yet.
      {"## [1.10.10] - unreleased\n## [1.10.9] - 2026-05-15\n## [1.10.8] - 2026-05-14\n", "1.10.7", "1.10.10", 2},
      // A release listed twice apart, or a thousand times over, is still one step.
      {"## [1.10.10] - 2026-05-16\n## [1.10.9] - 2026-05-15\n## [1.10.10] - 2026-05-16\n", "1.10.8", "1.10.10", 2},
      {kThousandTimes, "1.10.9", "1.10.10", 1},
  };
  expect_step_counts(cases);
}

// Pre-release headings count by SemVer precedence: beta.2 < beta.11
// (numerically, not as text) < rc.1 < the release, and a numeric
// identifier ranks below an alphanumeric one, however long.
TEST(VeskChangelog, PreReleaseHeadingsCountInPrecedenceOrder) {
  constexpr std::string_view kPreReleases =
      "## [1.11.0] - 2026-06-10\n## [1.11.0-rc.1] - 2026-06-05\n## [1.11.0-beta.11] - 2026-06-03\n"
      "## [1.11.0-beta.2] - 2026-06-01\n## [1.11.0-20260520] - 2026-05-20\n## [1.10.10] - 2026-05-16\n";
  // From 1.10.10 to 1.11.0-beta.11 the steps are 20260520, beta.2 and beta.11, so 3; going on to
  // 1.11.0 adds rc.1 and the release, so 5.
  const StepCase cases[] = {
      {kPreReleases, "1.10.10", "1.11.0", 5},
      {kPreReleases, "1.11.0-beta.2", "1.11.0", 3},
      {kPreReleases, "1.11.0-beta.2", "1.11.0-beta.11", 1},
      {kPreReleases, "1.11.0-beta.2", "1.11.0-rc.1", 2},
      {kPreReleases, "1.11.0-beta.11", "1.11.0-rc.1", 1},
      {kPreReleases, "1.10.10", "1.11.0-beta.11", 3},
      {kPreReleases, "1.11.0-20260520", "1.11.0-beta.2", 1},
      {kPreReleases, "1.11.0-rc.1", "1.11.0", 1},
  };
  expect_step_counts(cases);
}

TEST(VeskChangelog, DatesComeFromTheHeadingsOfBothVersions) {
  const auto span = vesk::scan_changelog(kSixEntryChangelog, "1.10.9", "1.10.10");
  EXPECT_EQ(span.old_date, "2026-05-15");
  EXPECT_EQ(span.new_date, "2026-05-16");
  // Each date is looked up by itself: the old one is found although the new version has no
  // heading.
  const auto partial = vesk::scan_changelog(kOneEntryChangelog, "1.10.9", "1.10.10");
  EXPECT_EQ(partial.old_date, "2026-05-15");
  EXPECT_FALSE(partial.new_date.has_value());
  const auto unreleased = vesk::scan_changelog("## [1.10.10] - unreleased\n", "1.10.9", "1.10.10");
  // The message dereferences the date only when the expectation fails, which is when there is one.
  EXPECT_FALSE(unreleased.new_date.has_value()) << *unreleased.new_date;
}

TEST(VeskChangelog, NoRootOrNoFileCountsOneStep) {
  const auto no_root = vesk::read_changelog_span(std::nullopt, "1.10.5", "1.10.10");
  EXPECT_EQ(no_root.step_count, 1u);
  vesk_test::Home scratch;
  // The directory exists but holds no changelog yet. The same call after the file is written gives
  // 5, so the 1 here comes from the missing file.
  EXPECT_EQ(vesk::read_changelog_span(scratch.path(), "1.10.5", "1.10.10").step_count, 1u);
  fixtures::write_whole_file(scratch.path() / "CHANGELOG.md", kSixEntryChangelog);
  EXPECT_EQ(vesk::read_changelog_span(scratch.path(), "1.10.5", "1.10.10").step_count, 5u);
}

}  // namespace
