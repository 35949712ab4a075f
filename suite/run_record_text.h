#pragma once
// A tool run's record (runner/run_record.h) as a failed case's report shows
// it: the environment as its difference from the suite's own (variables
// set, with their values, and variables removed), every byte string in the
// quoted form of quote_bytes.h and cut after kRecordedBytes bytes, with its
// whole length beside it.
//
//   tool run 1: exit code 3 (wall time 0.004 s)
//     argv: "/build/bin/vesk" "hook-idle"
//     cwd: "/src/project"
//     env set: TAV_HOME="/tmp/version_changelog-AbC123/home"
//     env removed: VESK_SESSION_ID
//     stdin: "{\"session_id\":\"test-session\"}" (29 bytes)
//     stdout: "\xff\xfe\0" (3 bytes)
//     stderr: "" (0 bytes)

#include <cstddef>
#include <string>
#include <vector>

#include "runner/run_record.h"
#include "runner/shown_output.h"

namespace suite {

// As much of a stream as a failure message shows.
inline constexpr std::size_t kRecordedBytes = runner::kShownBytes;

// The text, ending in a line feed. `number` counts the case's runs from 1;
// `suite_environment` is NAME=VALUE entries.
std::string run_record_text(const runner::RunRecord& record, std::size_t number,
                            const std::vector<std::string>& suite_environment);

}  // namespace suite
