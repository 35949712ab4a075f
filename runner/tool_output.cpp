/*
 * Reads a run's wait status and gives its streams as text, decoded in full or cut for messages
 * through shown_output().
 */
#include "runner/tool_output.h"

#include <sys/wait.h>

#include "toolkit/signal_name.h"
#include "runner/decode.h"
#include "runner/shown_output.h"

namespace runner {

// An absent exit code compares unequal to 0, so a run ended by a signal is no success.
bool ToolOutput::success() const noexcept { return exit_code() == 0; }

std::optional<int> ToolOutput::exit_code() const noexcept {
  if (!WIFEXITED(wait_status)) return std::nullopt;
  return WEXITSTATUS(wait_status);
}

std::string ToolOutput::status_text() const {
  if (const std::optional<int> code = exit_code()) return "exit status: " + std::to_string(*code);
  if (!WIFSIGNALED(wait_status)) return "wait status: " + std::to_string(wait_status);
  const int signal_number = WTERMSIG(wait_status);
  std::string text = "signal: " + std::to_string(signal_number);
  if (const std::string name = toolkit::signal_name(signal_number); !name.empty()) text += " (" + name + ")";
  if (WCOREDUMP(wait_status)) text += " (core dumped)";
  return text;
}

std::string ToolOutput::stdout_text() const { return decode_utf8(stdout_bytes); }

std::string ToolOutput::stderr_text() const { return decode_utf8(stderr_bytes); }

std::string ToolOutput::stdout_shown() const { return shown_output(stdout_bytes, stdout_total()); }

std::string ToolOutput::stderr_shown() const { return shown_output(stderr_bytes, stderr_total()); }

// Both halves are needed: the first judges the kept bytes, the flag those beyond them. A blank
// kept part followed by a single letter past the limit is not quiet.
bool ToolOutput::stdout_quiet() const { return is_white_space_only(stdout_bytes) && stdout_rest_white_space; }

}  // namespace runner
