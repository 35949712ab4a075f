#include "tool/tool_locate.h"

#include <optional>
#include <string>
#include <system_error>

#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/own_executable.h"
#include "toolkit/system_error.h"
#include "runner/tool_command.h"
#include "tool/commands.h"

namespace tool {

namespace {

constexpr const char* kBuiltPrefix = "vesk binary must be built: ";
constexpr const char* kToolFileName = "vesk";

std::filesystem::path own_executable() {
  try {
    return toolkit::own_executable();
  } catch (const std::system_error& error) {
    toolkit::fail(std::string(kBuiltPrefix) + kToolPathVariable +
                  " is not set and the suite's own executable cannot be found: /proc/self/exe: " +
                  toolkit::system_error_text(error));
  }
}

}  // namespace

std::filesystem::path tool_beside(const std::filesystem::path& own_executable) {
  std::filesystem::path directory = own_executable.parent_path();
  if (directory.filename() == "deps") directory = directory.parent_path();
  const std::filesystem::path candidate = directory / kToolFileName;
  std::error_code error;
  // Any entry counts, a dangling link included; require_built_tool judges it.
  if (std::filesystem::symlink_status(candidate, error).type() == std::filesystem::file_type::not_found) {
    toolkit::fail(std::string(kBuiltPrefix) + kToolPathVariable + " is not set and no " + kToolFileName + " lies in " +
                directory.native());
  }
  return candidate;
}

void require_built_tool(const std::filesystem::path& path) {
  // An empty path would read "vesk binary must be built: : No such file…".
  if (path.empty()) toolkit::fail(std::string(kBuiltPrefix) + kToolPathVariable + " is set but empty");
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) toolkit::fail(kBuiltPrefix + path.native() + ": " + toolkit::system_error_text(error.value()));
  if (status.type() != std::filesystem::file_type::regular) {
    toolkit::fail(kBuiltPrefix + path.native() + ": not a regular file");
  }
}

// Looked up anew for every command: a rebuilt or re-pointed tool is picked up
// by the next run.
ToolCommand tool_command() {
  const std::optional<std::string> variable = toolkit::get_env(kToolPathVariable);
  std::filesystem::path path = variable ? std::filesystem::path(*variable) : tool_beside(own_executable());
  require_built_tool(path);
  return ToolCommand(std::move(path));
}

}  // namespace tool
