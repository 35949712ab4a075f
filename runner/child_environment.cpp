/*
 * Passes a command's program, arguments and environment changes to the toolkit and returns its
 * result as it is, absent ones included.
 */
#include "runner/child_environment.h"

#include "toolkit/exec_vectors.h"

namespace runner {

std::optional<std::vector<std::string>> child_arguments(const ToolCommand& command) {
  return toolkit::argument_vector(command.program().native(), command.args());
}

std::optional<std::vector<std::string>> child_environment(const ToolCommand& command) {
  return toolkit::environment_with(command.env_changes());
}

}  // namespace runner
