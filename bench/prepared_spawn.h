#pragma once
// One child process, ready to be started many times: program, argument
// vector, whole environment and standard-input payload are fixed up front,
// so a timed start does nothing but pipe, posix_spawn and waitpid. Output
// goes to /dev/null; the tool's quietness is checked apart, with the
// suite's own runner.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runner/tool_command.h"

namespace bench {

class PreparedSpawn {
 public:
  // Everything of `command`: its program, arguments, payload, and the
  // current environment with the command's changes applied.
  explicit PreparedSpawn(const runner::ToolCommand& command);
  // The same arguments, environment and payload for another program.
  PreparedSpawn(const std::filesystem::path& program, const runner::ToolCommand& like);

  // Starts the child, feeds its payload, waits for it. Gives the wall time
  // from the start to the end of the wait, in seconds. Throws
  // std::runtime_error when the child cannot be started or does not exit
  // with code 0.
  double run_timed() const;

  const std::string& program() const noexcept { return program_; }

 private:
  void build_pointers();

  std::string program_;
  std::vector<std::string> argv_;
  std::vector<std::string> env_;
  std::optional<std::string> payload_;
  std::vector<char*> argv_ptrs_;
  std::vector<char*> env_ptrs_;
};

}  // namespace bench
