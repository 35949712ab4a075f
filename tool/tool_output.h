#pragma once
// The captured result of one tool run, and the views the checks use.

#include <optional>
#include <string>

namespace tool {

struct ToolOutput {
  int wait_status = 0;  // as waitpid reported it
  std::string stdout_bytes;
  std::string stderr_bytes;
  double seconds = 0;  // wall time of the run, for the suite's timing report

  bool success() const noexcept;             // exited with code 0
  std::optional<int> exit_code() const noexcept;  // absent when ended by a signal
  // "exit status: 3", or "signal: 9 (SIGKILL)" when ended by a signal.
  std::string status_text() const;
  std::string stdout_text() const;  // decoded, untrimmed
  std::string stderr_text() const;  // decoded, untrimmed
  bool stdout_quiet() const;        // decoded stdout, trimmed, is empty
};

}  // namespace tool
