#pragma once
// One started tool process: the parent's ends of its three pipes, waiting
// with a deadline, and ending what it leaves behind. The tool is reaped only
// after its group was killed, so the group's id cannot have passed to a
// stranger. A process that was not reaped when the object goes is ended the
// same way, so no tool process outlives its run, whatever path the run
// leaves by.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/tool_command.h"
#include "toolkit/unique_fd.h"

namespace runner {

class ChildProcess {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // Starts the command in a new session (and so a new process group, without
  // a controlling terminal) with default SIGPIPE and an empty signal mask. Fails with failure_message + ": " + the system's error.
  ChildProcess(const ToolCommand& command, std::string_view failure_message);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // The parent's ends, non-blocking, each taken once.
  toolkit::UniqueFd take_stdin() noexcept { return std::move(stdin_write_); }
  toolkit::UniqueFd take_stdout() noexcept { return std::move(stdout_read_); }
  toolkit::UniqueFd take_stderr() noexcept { return std::move(stderr_read_); }

  // True once the process has exited (it is left unreaped), false at the
  // deadline or once the suite was interrupted (toolkit/interrupt.h). Fails
  // with failure_message + ": " + the system's error when waiting fails.
  bool exited_by(Deadline deadline, std::string_view failure_message);

  // After the tool exited: waits until no other live process is in its
  // group, or until `until`. What left the group, and what a process that
  // adopts no orphans lost to init, is not waited for.
  void let_group_finish(Deadline until) const;
  // Ends whatever is left: SIGKILL to the tool's group, then, once the tool
  // has exited, what is installed to look at it first (before_reaping.h),
  // then the tool is reaped, then the orphans this process adopted are
  // ended (orphan_reaper.h). The tool's wait status.
  int end(std::string_view failure_message);

 private:
  // Throws std::system_error; the constructor gives it the failure message.
  void start(const ToolCommand& command, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment);
  void kill_group() noexcept;
  // Waits until the tool has exited, leaving it unreaped, then settles
  // (before_reaping.h).
  void settle_once_exited() const noexcept;
  bool wait_pidfd(Deadline deadline, std::string_view failure_message);
  bool poll_exit(Deadline deadline, std::string_view failure_message);

  pid_t pid_ = -1;
  std::optional<int> status_;  // set once reaped
  toolkit::UniqueFd pidfd_;             // readable once the process has exited
  toolkit::UniqueFd stdin_write_;
  toolkit::UniqueFd stdout_read_;
  toolkit::UniqueFd stderr_read_;
};

}  // namespace runner
