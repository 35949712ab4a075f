#pragma once
// The product's commands: where `vesk` is (VESK_EXE, else beside the suite),
// and the host's two ways of running it, as runner::ToolCommands.

#include <filesystem>
#include <optional>
#include <string_view>

#include "runner/tool_command.h"

namespace tool {

using runner::ToolCommand;

// The variable that names the built tool. CTest sets it; users point the
// suite at another build with it.
inline constexpr const char* kToolPathVariable = "VESK_EXE";

// Locates `vesk` anew on every call: $VESK_EXE, else `vesk` beside the
// suite's own executable (or in its parent when that directory is `deps`).
// Fails the scenario when neither gives a path (the message names
// VESK_EXE), or with "vesk binary must be built" followed by the lookup's
// error when the path is not a regular file.
ToolCommand tool_command();

// What the host sets for every run of the tool, in this order: TAV_HOME,
// HOME and USERPROFILE to home, TAV_TRAMPOLINE_GUARD to "1".
ToolCommand& host_environment(ToolCommand& command, const std::filesystem::path& home);

// The host's Stop hook: `vesk hook-idle` with TAV_HOME, CLAUDE_PLUGIN_ROOT,
// HOME, USERPROFILE set to home, TAV_OVERRIDE_PKG_VERSION to version,
// TAV_TRAMPOLINE_GUARD to "1" (the host's environment with the plug-in root
// and the version among it), and VESK_ECHO_COMMUNE, VESK_SESSION_ID,
// VESK_HANDOFF_CHILD, VESK_SKIP_RESUME removed, in that order.
ToolCommand hook_idle_command(const std::filesystem::path& home, std::string_view version);

// `vesk version-remind [VERSION]` with the host's environment; no version
// gives no positional argument.
ToolCommand version_remind_command(const std::filesystem::path& home, std::optional<std::string_view> version);

}  // namespace tool
