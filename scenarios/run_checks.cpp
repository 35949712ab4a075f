/*
 * Turns a finished hook run and the home it left behind into pass or fail. The run's exit and
 * output come from the captured result, while rows and sentinel are read from disk, so the home
 * must still exist when these are called. A failed check throws, so the order of calls decides
 * which message a scenario reports.
 */
#include "scenarios/run_checks.h"

#include <cstdint>
#include <optional>

#include "fixtures/mismatch_home.h"
#include "fixtures/sentinel.h"
#include "scenarios/text.h"
#include "suite/check.h"
#include "tool/spool.h"
#include "toolkit/shown_text.h"

namespace scenarios {

void check_quiet_exit(const runner::ToolOutput& output, std::string_view no_stdout) {
  suite::bare_check(output.success(), "output.status.success()");
  // The view is copied into a string because a string_view cannot be joined with `+` to a string.
  suite::check(output.stdout_quiet(), std::string(no_stdout) + output.stdout_shown());
}

void check_quiet_success(const runner::ToolOutput& output, std::string_view no_stdout) {
  suite::check(output.success(), "exit non-zero: " + output.status_text());
  suite::check(output.stdout_quiet(), std::string(no_stdout) + output.stdout_shown());
}

void check_no_row(const std::filesystem::path& home, std::string_view message) {
  suite::check_eq(tool::count_version_change_rows(home, fixtures::kSelfPerch), std::int64_t{0}, message);
}

// Compares the whole text, so a rewrite that keeps the version but changes anything else fails.
// `before` must be read ahead of the hook run, or the comparison proves nothing.
void check_sentinel_unchanged(const std::filesystem::path& home, const std::string& before, std::string_view message) {
  const std::string after = suite::require(fixtures::read_sentinel(home));
  suite::check_eq(before, after, message);
}

void check_nothing_delivered(const runner::ToolOutput& output, const std::filesystem::path& home,
                             const std::string& before, const NothingDelivered& words) {
  check_quiet_exit(output, words.no_stdout);
  check_no_row(home, words.no_row);
  check_sentinel_unchanged(home, before, words.unchanged);
}

std::string sentinel_with_new_version(const std::filesystem::path& home, std::string_view missing,
                                      std::string_view stale) {
  const std::string sentinel = suite::require(fixtures::read_sentinel(home), missing);
  suite::check(contains(sentinel, "1.10.10"), std::string(stale) + toolkit::shown_text(sentinel));
  // Handed back so that a caller can test the same text further, for instance for leftover
  // garbage.
  return sentinel;
}

std::string queued_body(const std::filesystem::path& home, std::string_view perch, std::string_view missing) {
  return suite::require(tool::spool_version_change_body(home, perch), missing);
}

void check_body_holds(std::string_view body, std::string_view piece) {
  suite::check(contains(body, piece), "got: " + toolkit::shown_text(body));
}

}  // namespace scenarios
