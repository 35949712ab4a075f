#include "runner/tool_command.h"
#include "tool/commands.h"

namespace tool {

// A smaller environment than the Stop hook's: CLAUDE_PLUGIN_ROOT and
// TAV_OVERRIDE_PKG_VERSION reach the tool only through the scenario's guard,
// and no VESK_ variable is removed.
ToolCommand version_remind_command(const std::filesystem::path& home, std::optional<std::string_view> version) {
  ToolCommand command = tool_command();
  command.arg("version-remind");
  if (version) command.arg(*version);
  return host_environment(command, home);
}

}  // namespace tool
