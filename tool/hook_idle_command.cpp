#include "runner/tool_command.h"
#include "tool/commands.h"

namespace tool {

// The host's Stop-hook environment, in the host's order (a replay script
// sets the variables in it). TAV_HOME, CLAUDE_PLUGIN_ROOT and the version
// repeat what the scenario's EnvGuard set, so the run does not depend on
// that guard; the removed variables would otherwise switch the tool onto
// other paths.
ToolCommand hook_idle_command(const std::filesystem::path& home, std::string_view version) {
  ToolCommand command = tool_command();
  command.arg("hook-idle")
      .env("TAV_HOME", home)
      .env("CLAUDE_PLUGIN_ROOT", home)
      .env("HOME", home)
      .env("USERPROFILE", home)
      .env("TAV_OVERRIDE_PKG_VERSION", version)
      .env("TAV_TRAMPOLINE_GUARD", "1")
      .env_remove("VESK_ECHO_COMMUNE")
      .env_remove("VESK_SESSION_ID")
      .env_remove("VESK_HANDOFF_CHILD")
      .env_remove("VESK_SKIP_RESUME");
  return command;
}

}  // namespace tool
