#pragma once
// The captured result of one tool run, and the views the checks use.
//
// A run keeps the first kKeptBytes of each stream (stream_capture.h) and
// counts every byte. Failure messages show a shorter part still (the *_shown
// views), so a tool that floods its output cannot flood the report.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace runner {

struct ToolOutput {
  int wait_status = 0;  // as waitpid reported it
  std::string stdout_bytes;  // the kept part: the whole stream unless it was longer than kKeptBytes
  std::string stderr_bytes;
  std::uint64_t stdout_total_bytes = 0;  // every byte of the stream, kept or not
  std::uint64_t stderr_total_bytes = 0;
  bool stdout_rest_white_space = true;  // the bytes after stdout_bytes were White_Space only
  double seconds = 0;  // wall time of the run, for the suite's timing report

  bool success() const noexcept;             // exited with code 0
  std::optional<int> exit_code() const noexcept;  // absent when ended by a signal
  // "exit status: 3", or "signal: 9 (SIGKILL)" when ended by a signal.
  std::string status_text() const;
  std::string stdout_text() const;  // the kept part decoded, untrimmed
  std::string stderr_text() const;  // the kept part decoded, untrimmed
  // For failure messages: the first kShownBytes decoded, then "… (N more bytes)"
  // when the stream held more (shown_output.h).
  std::string stdout_shown() const;
  std::string stderr_shown() const;
  // Every byte of the stream, kept or not; an output built by hand counts its bytes.
  std::uint64_t stdout_total() const noexcept { return std::max<std::uint64_t>(stdout_total_bytes, stdout_bytes.size()); }
  std::uint64_t stderr_total() const noexcept { return std::max<std::uint64_t>(stderr_total_bytes, stderr_bytes.size()); }
  // Decoded stdout, trimmed, is empty: judged on every byte the tool wrote.
  bool stdout_quiet() const;
};

}  // namespace runner
