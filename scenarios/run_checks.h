#pragma once
// The checks the sixteen make of a hook run again and again. Each takes its
// scenario's own words, so every message stays that scenario's; the values
// are appended as the scenario always showed them.

#include <filesystem>
#include <string>
#include <string_view>

#include "runner/tool_output.h"

namespace scenarios {

// Exited 0, else "assertion failed: output.status.success()"; then nothing
// on standard output, else `no_stdout` followed by what was printed.
void check_quiet_exit(const runner::ToolOutput& output, std::string_view no_stdout);

// Exited 0, else "exit non-zero: STATUS"; then as check_quiet_exit.
void check_quiet_success(const runner::ToolOutput& output, std::string_view no_stdout);

// What a run with nothing to deliver leaves, in its scenario's words: it
// exited 0 and printed nothing (as check_quiet_exit), queued no row in the
// self perch and left the sentinel as it was (`before`).
struct NothingDelivered {
  std::string_view no_stdout, no_row, unchanged;
};
void check_nothing_delivered(const runner::ToolOutput& output, const std::filesystem::path& home,
                             const std::string& before, const NothingDelivered& words);

// No version-change row in the spool of the self perch `test-vesk`.
void check_no_row(const std::filesystem::path& home, std::string_view message);

// The sentinel still reads as `before`.
void check_sentinel_unchanged(const std::filesystem::path& home, const std::string& before, std::string_view message);

// The sentinel, which must be there (else `missing`) and hold the tool's
// version 1.10.10 (else `stale` followed by the sentinel).
std::string sentinel_with_new_version(const std::filesystem::path& home, std::string_view missing,
                                      std::string_view stale);

// The body of the version-change block queued in `perch`, else `missing`.
std::string queued_body(const std::filesystem::path& home, std::string_view perch, std::string_view missing);

// `body` holds `piece`, else "got: " followed by the body.
void check_body_holds(std::string_view body, std::string_view piece);

}  // namespace scenarios
