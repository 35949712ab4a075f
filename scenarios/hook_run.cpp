/*
 * Puts the payload into its own by-value copy of the command before the run, so the caller's
 * command object is left unchanged.
 */
#include "scenarios/hook_run.h"

#include <utility>

#include "tool/run.h"

namespace scenarios {

tool::ToolOutput run_hook(tool::ToolCommand command, std::string_view payload) {
  command.payload(payload);
  return tool::run(command, "vesk hook-idle subprocess");
}

tool::ToolOutput run_hook_idle(const std::filesystem::path& home, std::string_view payload) {
  return run_hook(tool::hook_idle_command(home, kToolVersion), payload);
}

}  // namespace scenarios
