/*
 * Changes the caller's own command in place and returns a reference to it, not a copy.
 */
#include "runner/tool_command.h"
#include "tool/commands.h"

namespace tool {

ToolCommand& host_environment(ToolCommand& command, const std::filesystem::path& home) {
  return command.env("TAV_HOME", home).env("HOME", home).env("USERPROFILE", home).env("TAV_TRAMPOLINE_GUARD", "1");
}

}  // namespace tool
