#pragma once
// A command for the tool under test: program, arguments, environment changes
// and an optional standard-input payload. Operations change the command and
// give it back, so calls chain. Nothing goes through a shell.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/exec_vectors.h"

namespace tool {

class ToolCommand {
 public:
  explicit ToolCommand(std::filesystem::path program) : program_(std::move(program)) {}

  ToolCommand& arg(std::string_view argument);
  // A later change of a name replaces an earlier one; unchanged names are
  // inherited from the suite's environment at the moment of the run.
  ToolCommand& env(std::string_view name, std::string_view value);
  ToolCommand& env(std::string_view name, const std::filesystem::path& value);
  // A string literal would otherwise match both overloads above.
  ToolCommand& env(std::string_view name, const char* value) { return env(name, std::string_view(value)); }
  ToolCommand& env_remove(std::string_view name);
  ToolCommand& payload(std::string_view bytes);  // replaces an earlier payload
  // Where the tool runs; without one, in the suite's own working directory.
  ToolCommand& working_directory(std::filesystem::path dir);
  // The same environment, payload and working directory for another
  // program and arguments (a wrapper, a limit program).
  ToolCommand with_program(std::filesystem::path program, std::vector<std::string> arguments) const;

  const std::filesystem::path& program() const noexcept { return program_; }
  const std::vector<std::string>& args() const noexcept { return args_; }
  // In order of first change; nullopt marks a removal.
  const toolkit::EnvChanges& env_changes() const noexcept {
    return env_changes_;
  }
  const std::optional<std::string>& payload_bytes() const noexcept { return payload_; }
  const std::optional<std::filesystem::path>& working_directory() const noexcept { return working_directory_; }

 private:
  std::filesystem::path program_;
  std::vector<std::string> args_;
  toolkit::EnvChanges env_changes_;
  std::optional<std::string> payload_;
  std::optional<std::filesystem::path> working_directory_;
};

// The variable that names the built tool. CTest sets it; users point the
// suite at another build with it.
inline constexpr const char* kToolPathVariable = "VESK_EXE";

// Locates `vesk` anew on every call: $VESK_EXE, else `vesk` beside the
// suite's own executable (or in its parent when that directory is `deps`).
// Fails the scenario when neither gives a path (the message names
// VESK_EXE), or with "vesk binary must be built" followed by the lookup's
// error when the path is not a regular file.
ToolCommand tool_command();

// The host's Stop hook: `vesk hook-idle` with TAV_HOME, CLAUDE_PLUGIN_ROOT,
// HOME, USERPROFILE set to home, TAV_OVERRIDE_PKG_VERSION to version,
// TAV_TRAMPOLINE_GUARD to "1", and VESK_ECHO_COMMUNE, VESK_SESSION_ID,
// VESK_HANDOFF_CHILD, VESK_SKIP_RESUME removed, in that order.
ToolCommand hook_idle_command(const std::filesystem::path& home, std::string_view version);

// `vesk version-remind [VERSION]`: TAV_HOME, HOME, USERPROFILE set to home
// and TAV_TRAMPOLINE_GUARD to "1"; no version gives no positional argument.
ToolCommand version_remind_command(const std::filesystem::path& home, std::optional<std::string_view> version);

}  // namespace tool
