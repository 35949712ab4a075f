#pragma once
// The record of one tool run, as a failed case shows it: the argument vector,
// the environment as its difference from the suite's own (variables set, with
// their values, and variables removed), the working directory, the payload,
// the exit status in words, the wall time and both output streams. Every
// byte string is in the quoted form of quote_bytes.h and cut after
// kRecordedBytes bytes, with its whole length beside it.
//
//   tool run 1: exit code 3 (wall time 0.004 s)
//     argv: "/build/bin/vesk" "hook-idle"
//     cwd: "/src/project"
//     env set: TAV_HOME="/tmp/version_changelog-AbC123/home"
//     env removed: VESK_SESSION_ID
//     stdin: "{\"session_id\":\"test-session\"}" (29 bytes)
//     stdout: "\xff\xfe\0" (3 bytes)
//     stderr: "" (0 bytes)

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/shown_output.h"

namespace runner {

// As much of a stream as a failure message shows.
inline constexpr std::size_t kRecordedBytes = kShownBytes;

struct RunRecord {
  std::vector<std::string> argv;         // argv[0] is the program's path
  std::vector<std::string> environment;  // NAME=VALUE, the tool's whole environment
  std::filesystem::path working_directory;
  std::optional<std::string> payload;
  std::string status;  // in words
  double seconds = 0;
  std::string stdout_bytes;  // as captured
  std::string stderr_bytes;
  std::uint64_t stdout_total = 0;  // bytes the tool wrote, captured or not
  std::uint64_t stderr_total = 0;
};

// "exit code 3", "signal 11 (SIGSEGV)"; a wait status as waitpid gives it.
std::string status_words(int wait_status);

// "timed out after 2 s"; whole seconds, or a decimal fraction ("1.5").
std::string timed_out_words(std::chrono::milliseconds limit);
// "but a process it left behind still held its output open after 2 s".
std::string held_open_words(std::chrono::milliseconds limit);
std::string seconds_text(std::chrono::milliseconds limit);

// The record as the reports show it, ending in a line feed. `number` counts
// the case's runs from 1; `suite_environment` is NAME=VALUE entries.
std::string render_run_record(const RunRecord& record, std::size_t number,
                              const std::vector<std::string>& suite_environment);

}  // namespace runner
