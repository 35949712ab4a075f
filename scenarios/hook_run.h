#pragma once
// One Stop-hook run as the host makes it: `vesk hook-idle` for this home,
// the tool's own version forced to "1.10.10", the payload on standard input.
// The command lives only for the run.

#include <filesystem>
#include <string_view>

#include "scenarios/fixture_values.h"
#include "tool/tool_command.h"
#include "tool/tool_output.h"

namespace scenarios {

// Runs `command` (built on hook_idle_command) with `payload`; a run that
// cannot start or be waited for fails with "vesk hook-idle subprocess".
tool::ToolOutput run_hook(tool::ToolCommand command, std::string_view payload);

// The plain case: hook_idle_command(home, kToolVersion) with `payload`.
tool::ToolOutput run_hook_idle(const std::filesystem::path& home, std::string_view payload);

}  // namespace scenarios
