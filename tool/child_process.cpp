#include "tool/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <thread>

#include "suite/failure.h"
#include "suite/interrupt.h"
#include "suite/system_error.h"
#include "tool/child_environment.h"
#include "tool/orphan_reaper.h"

namespace tool {

namespace {

[[noreturn]] void fail_with(std::string_view failure_message, int error_number) {
  suite::fail(std::string(failure_message) + ": " + suite::system_error_text(error_number));
}

// posix_spawn* report errors as return values.
void check_spawn_call(int result, std::string_view failure_message) {
  if (result != 0) fail_with(failure_message, result);
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Close-on-exec from the start, so a tool started at the same moment from
// another thread never inherits our ends.
Pipe make_pipe(std::string_view failure_message) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail_with(failure_message, errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// A pipe end on 0, 1 or 2 (the suite started with a closed standard stream)
// would be overwritten by the dup2 of another end before its own.
void move_above_stdio(UniqueFd& fd, std::string_view failure_message) {
  if (fd.get() > STDERR_FILENO) return;
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) fail_with(failure_message, errno);
  fd.reset(moved);
}

// Only the parent's ends: the two ends of a pipe are separate open file
// descriptions, so the tool's ends stay blocking.
void set_nonblocking(const UniqueFd& fd, std::string_view failure_message) {
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) fail_with(failure_message, errno);
}

class FileActions {
 public:
  explicit FileActions(std::string_view failure_message) {
    check_spawn_call(::posix_spawn_file_actions_init(&actions_), failure_message);
  }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  void dup_onto(const UniqueFd& fd, int target, std::string_view failure_message) {
    check_spawn_call(::posix_spawn_file_actions_adddup2(&actions_, fd.get(), target), failure_message);
  }
  const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The suite may block or ignore SIGPIPE for itself; the tool must start with
// the defaults, and in a group of its own so that a time limit reaches
// everything it started.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(std::string_view failure_message) {
    check_spawn_call(::posix_spawnattr_init(&attributes_), failure_message);
    sigset_t default_signals;
    sigset_t empty_mask;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    sigemptyset(&empty_mask);
    check_spawn_call(::posix_spawnattr_setsigdefault(&attributes_, &default_signals), failure_message);
    check_spawn_call(::posix_spawnattr_setsigmask(&attributes_, &empty_mask), failure_message);
    check_spawn_call(::posix_spawnattr_setpgroup(&attributes_, 0), failure_message);
    check_spawn_call(::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                                  POSIX_SPAWN_SETPGROUP),
                     failure_message);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const noexcept { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Through syscall(): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int milliseconds_until(ChildProcess::Deadline deadline) {
  const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(remaining.count(), 0, INT_MAX));
}

}  // namespace

ChildProcess::ChildProcess(const ToolCommand& command, std::string_view failure_message) {
  const std::optional<std::vector<std::string>> arguments = child_arguments(command);
  const std::optional<std::vector<std::string>> environment = child_environment(command);
  if (!arguments || !environment) fail_with(failure_message, EINVAL);
  const CStringVector argv(*arguments);
  const CStringVector envp(*environment);

  Pipe input = make_pipe(failure_message);
  Pipe output = make_pipe(failure_message);
  Pipe error = make_pipe(failure_message);
  for (UniqueFd* fd : {&input.read, &input.write, &output.read, &output.write, &error.read, &error.write}) {
    move_above_stdio(*fd, failure_message);
  }
  for (UniqueFd* fd : {&input.write, &output.read, &error.read}) set_nonblocking(*fd, failure_message);

  FileActions actions(failure_message);
  actions.dup_onto(input.read, STDIN_FILENO, failure_message);
  actions.dup_onto(output.write, STDOUT_FILENO, failure_message);
  actions.dup_onto(error.write, STDERR_FILENO, failure_message);
  const SpawnAttributes attributes(failure_message);

  check_spawn_call(::posix_spawn(&pid_, command.program().c_str(), actions.get(), attributes.get(), argv.data(),
                                 envp.data()),
                   failure_message);

  // Without a pidfd (an old kernel, a seccomp filter) waiting falls back to polling.
  if (const int pidfd = open_pidfd(pid_); pidfd >= 0) pidfd_.reset(pidfd);
  stdin_write_ = std::move(input.write);
  stdout_read_ = std::move(output.read);
  stderr_read_ = std::move(error.read);
  // The tool's ends close here, so end of stream arrives once the tool's side is done.
}

ChildProcess::~ChildProcess() {
  if (status_) return;
  kill_group();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  end_adopted_orphans();
}

bool ChildProcess::exited_by(Deadline deadline, std::string_view failure_message) {
  if (status_) return true;
  return pidfd_ ? wait_pidfd(deadline, failure_message) : poll_exit(deadline, failure_message);
}

int ChildProcess::end(std::string_view failure_message) {
  if (status_) return *status_;
  kill_group();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno == EINTR) continue;
    const int error_number = errno;
    if (error_number == ECHILD) status_ = 0;  // reaped elsewhere: nothing left to kill or reap
    end_adopted_orphans();
    fail_with(failure_message, error_number);
  }
  status_ = status;
  end_adopted_orphans();
  return status;
}

void ChildProcess::kill_group() noexcept {
  // The tool is at worst a zombie here, so its group still exists (ESRCH
  // cannot happen) and is still its own.
  ::kill(-pid_, SIGKILL);
}

bool ChildProcess::wait_pidfd(Deadline deadline, std::string_view failure_message) {
  for (;;) {
    pollfd fds[2] = {{pidfd_.get(), POLLIN, 0}, {suite::interrupt_fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, milliseconds_until(deadline));
    if (ready > 0) return fds[0].revents != 0;
    if (ready < 0 && errno != EINTR) fail_with(failure_message, errno);
    if (ready == 0 && std::chrono::steady_clock::now() >= deadline) return false;
  }
}

bool ChildProcess::poll_exit(Deadline deadline, std::string_view failure_message) {
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    siginfo_t info{};
    // WNOWAIT: exited, but left for end() to reap after the group is killed.
    const int result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    if (result == 0 && info.si_pid == pid_) return true;
    if (result < 0 && errno != EINTR) {
      const int error_number = errno;
      if (error_number == ECHILD) status_ = 0;  // reaped elsewhere: nothing left to kill or reap
      fail_with(failure_message, error_number);
    }
    if (std::chrono::steady_clock::now() >= deadline || suite::interrupt_signal() != 0) return false;
    std::this_thread::sleep_for(std::min(pause, std::chrono::duration_cast<std::chrono::microseconds>(
                                                    deadline - std::chrono::steady_clock::now())));
    pause = std::min(pause * 2, std::chrono::microseconds(10'000));
  }
}

}  // namespace tool
