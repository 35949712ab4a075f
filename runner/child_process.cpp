#include "runner/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>
#include <thread>

#include "runner/before_reaping.h"
#include "runner/child_environment.h"
#include "runner/orphan_reaper.h"
#include "toolkit/exec_vectors.h"
#include "toolkit/failure.h"
#include "toolkit/interrupt.h"
#include "toolkit/pipe.h"
#include "toolkit/spawn.h"
#include "toolkit/system_error.h"

namespace runner {

namespace {

[[noreturn]] void fail_with(std::string_view failure_message, int error_number) {
  toolkit::fail(std::string(failure_message) + ": " + toolkit::system_error_text(error_number));
}

// Through syscall(): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int milliseconds_until(ChildProcess::Deadline deadline) {
  const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(remaining.count(), 0, INT_MAX));
}

// What the suite reads where the tool's stream has no reader: end of
// stream at once.
toolkit::UniqueFd ended_stream() {
  toolkit::Pipe empty = toolkit::make_pipe();
  toolkit::set_nonblocking(empty.read);
  return std::move(empty.read);
}

}  // namespace

ChildProcess::ChildProcess(const ToolCommand& command, std::string_view failure_message) {
  const std::optional<std::vector<std::string>> arguments = child_arguments(command);
  const std::optional<std::vector<std::string>> environment = child_environment(command);
  if (!arguments || !environment) fail_with(failure_message, EINVAL);
  try {
    start(command, *arguments, *environment);
  } catch (const std::system_error& error) {
    fail_with(failure_message, error.code().value());
  }
}

void ChildProcess::start(const ToolCommand& command, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
  const toolkit::CStringVector argv(arguments);
  const toolkit::CStringVector envp(environment);

  toolkit::Pipe input = toolkit::make_pipe();
  toolkit::Pipe output = toolkit::make_pipe();
  toolkit::Pipe error = toolkit::make_pipe();
  for (toolkit::UniqueFd* fd : {&input.read, &input.write, &output.read, &output.write, &error.read, &error.write}) {
    toolkit::move_above_stdio(*fd);
  }
  for (toolkit::UniqueFd* fd : {&input.write, &output.read, &error.read}) toolkit::set_nonblocking(*fd);

  toolkit::SpawnActions actions;
  const auto give = [&](toolkit::UniqueFd& tools_end, toolkit::UniqueFd& suites_end, bool closed, bool reader_gone,
                        int target) {
    if (closed) {
      actions.close(target);
      return;
    }
    actions.dup_to(tools_end.get(), target);
    if (reader_gone) suites_end.reset();  // before the tool starts
  };
  give(input.read, input.write, command.input_end() == InputEnd::closed, false, STDIN_FILENO);
  give(output.write, output.read, command.output_end() == OutputEnd::closed,
       command.output_end() == OutputEnd::reader_gone, STDOUT_FILENO);
  give(error.write, error.read, command.errors_end() == OutputEnd::closed,
       command.errors_end() == OutputEnd::reader_gone, STDERR_FILENO);
  // Nothing but the three streams: no descriptor of the suite's reaches the tool.
  actions.close_from(STDERR_FILENO + 1);
  if (const auto& dir = command.working_directory()) actions.chdir(dir->native());
  const toolkit::SpawnAttributes attributes;
  // A relative program is found from the suite's directory, wherever the tool runs.
  const std::filesystem::path program =
      command.working_directory() ? std::filesystem::absolute(command.program()) : command.program();
  {
    const std::unique_lock permit = spawn_permit();
    pid_ = toolkit::spawn(program.native(), actions, &attributes, argv.data(), envp.data());
  }

  // Without a pidfd (an old kernel, a seccomp filter) waiting falls back to polling.
  if (const int pidfd = open_pidfd(pid_); pidfd >= 0) pidfd_.reset(pidfd);
  stdin_write_ = std::move(input.write);
  stdout_read_ = output.read ? std::move(output.read) : ended_stream();
  stderr_read_ = error.read ? std::move(error.read) : ended_stream();
  // The tool's ends close here, so end of stream arrives once the tool's side is done.
}

ChildProcess::~ChildProcess() {
  if (status_) return;
  kill_group();
  settle_once_exited();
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
  settle_once_exited();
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

namespace {

// A small file of /proc whole, or empty when it went meanwhile.
std::string proc_text(const std::filesystem::path& path) {
  const toolkit::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::string text;
  char buffer[4096];
  for (ssize_t n; fd && (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Whether process `pid` lives (is no zombie) in process group `group`:
// /proc/N/stat holds, after the name in parentheses, the state, the parent
// and the group.
bool lives_in_group(const std::string& pid, pid_t group) {
  const std::string line = proc_text(std::filesystem::path("/proc") / pid / "stat");
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  char state = 0;
  long parent = 0, process_group = 0;
  return std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &parent, &process_group) == 3 &&
         process_group == group && state != 'Z';
}

// Whether a live process other than the group's leader is in the group.
// What the tool left running when it exited is this process's child now
// (it adopts orphans, orphan_reaper.h), or a child of such a one: the
// children of this process's threads are all that need reading.
bool others_in_group(pid_t group) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
    std::istringstream children(proc_text(it->path() / "children"));
    for (std::string pid; children >> pid;) {
      if (pid != std::to_string(group) && lives_in_group(pid, group)) return true;
    }
  }
  return false;
}

}  // namespace

void ChildProcess::let_group_finish(Deadline until) const {
  while (others_in_group(pid_) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::settle_once_exited() const noexcept {
  siginfo_t info{};
  // WNOWAIT: exited, and still there to be looked up until it is reaped.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  settle_before_reaping();
}

void ChildProcess::kill_group() noexcept {
  // The tool is at worst a zombie here, so its group still exists (ESRCH
  // cannot happen) and is still its own.
  ::kill(-pid_, SIGKILL);
}

bool ChildProcess::wait_pidfd(Deadline deadline, std::string_view failure_message) {
  for (;;) {
    pollfd fds[2] = {{pidfd_.get(), POLLIN, 0}, {toolkit::interrupt_fd(), POLLIN, 0}};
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
    if (std::chrono::steady_clock::now() >= deadline || toolkit::interrupt_signal() != 0) return false;
    std::this_thread::sleep_for(std::min(pause, std::chrono::duration_cast<std::chrono::microseconds>(
                                                    deadline - std::chrono::steady_clock::now())));
    pause = std::min(pause * 2, std::chrono::microseconds(10'000));
  }
}

}  // namespace runner
