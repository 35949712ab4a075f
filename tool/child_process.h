#pragma once
// One started tool process: the parent's ends of its three pipes, waiting
// with a deadline, and killing its process group. A process that was not
// reaped when the object goes is killed with its group and reaped, so no
// tool process outlives its run, whatever path the run leaves by.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "tool/tool_command.h"
#include "tool/unique_fd.h"

namespace tool {

class ChildProcess {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // Starts the command in a new process group with default SIGPIPE and an
  // empty signal mask. Fails with failure_message + ": " + the system's error.
  ChildProcess(const ToolCommand& command, std::string_view failure_message);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // The parent's ends, non-blocking, each taken once.
  UniqueFd take_stdin() noexcept { return std::move(stdin_write_); }
  UniqueFd take_stdout() noexcept { return std::move(stdout_read_); }
  UniqueFd take_stderr() noexcept { return std::move(stderr_read_); }

  // The wait status once the process has exited, or absent at the deadline.
  // Fails with failure_message + ": " + the system's error when waiting fails.
  std::optional<int> wait_until(Deadline deadline, std::string_view failure_message);
  // Blocks until the process has exited; its wait status.
  int reap(std::string_view failure_message);

  // SIGKILL to the whole group; an already empty group is not an error.
  void kill_group() noexcept;

 private:
  bool wait_for_exit(Deadline deadline, std::string_view failure_message);
  bool wait_pidfd(Deadline deadline, std::string_view failure_message);
  bool poll_exit(Deadline deadline, std::string_view failure_message);

  pid_t pid_ = -1;
  std::optional<int> status_;  // set once reaped
  UniqueFd pidfd_;             // readable once the process has exited
  UniqueFd stdin_write_;
  UniqueFd stdout_read_;
  UniqueFd stderr_read_;
};

}  // namespace tool
