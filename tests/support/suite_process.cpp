#include "tests/support/suite_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "runner/child_environment.h"
#include "runner/tool_command.h"
#include "toolkit/exec_vectors.h"
#include "toolkit/pipe.h"
#include "toolkit/spawn.h"

namespace test_support {

namespace {

// The suite's command: its path and arguments, the variables set on top of
// this process's environment.
runner::ToolCommand suite_command(std::string_view suite, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& variables) {
  runner::ToolCommand command(std::filesystem::path(VC_TEST_BIN_DIR) / suite);
  for (const std::string& argument : arguments) command.arg(argument);
  // No memory of failures unless a test asks for one: a user's cache stays as it was.
  command.env("VESK_ROBUSTNESS_MEMORY", "");
  for (const auto& [name, value] : variables) command.env(name, std::string_view(value));
  // A test run as one shard of a sharded run shards no suite it starts.
  for (const char* name : kShardVariables)
    if (!variables.contains(name)) command.env_remove(name);
  return command;
}

// A pseudo-terminal's near end, kept here; O_NOCTTY, so it never becomes ours.
toolkit::UniqueFd terminal_near_end(std::string& name) {
  toolkit::UniqueFd near(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  // Stops at the first call that fails, so errno still tells of that call when the exception is
  // built.
  const char* far = !near || ::grantpt(near.get()) != 0 || ::unlockpt(near.get()) != 0 ? nullptr : ::ptsname(near.get());
  if (far == nullptr) throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(errno));
  // Copied at once: ptsname may return a static buffer that its next call overwrites.
  name = far;
  return near;
}

}  // namespace

SuiteProcess::SuiteProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& variables, bool on_terminal,
                           std::string_view suite) {
  const runner::ToolCommand command = suite_command(suite, arguments, variables);
  const toolkit::CStringVector argv(runner::child_arguments(command).value());
  const toolkit::CStringVector envp(runner::child_environment(command).value());

  toolkit::SpawnActions actions;
  actions.open(STDIN_FILENO, "/dev/null", O_RDONLY);
  if (on_terminal) {
    // Opened in a session of its own without O_NOCTTY: the suite's
    // controlling terminal.
    std::string far;
    toolkit::UniqueFd near = terminal_near_end(far);
    actions.open(STDOUT_FILENO, far, O_RDWR);
    actions.dup_to(STDOUT_FILENO, STDERR_FILENO);
    const toolkit::SpawnAttributes session;
    pid_ = toolkit::spawn(argv.data()[0], actions, &session, argv.data(), envp.data());
    output_fd_ = near.release();
    return;
  }
  toolkit::Pipe output = toolkit::make_pipe();
  actions.dup_to(output.write.get(), STDOUT_FILENO);
  actions.dup_to(output.write.get(), STDERR_FILENO);
  pid_ = toolkit::spawn(argv.data()[0], actions, nullptr, argv.data(), envp.data());
  output_fd_ = output.read.release();
}

// The line stays in read_, so once a line feed has come, later calls return true at once without
// reading. Bytes after the line feed may have been read as well.
bool SuiteProcess::read_line(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (read_.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so 0.4 ms left counts as 0 and ends the wait. It also keeps a
    // negative timeout, which means no limit, from poll.
    if (left.count() <= 0) return false;
    pollfd readable{output_fd_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check above decides.
    if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t count = ::read(output_fd_, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EINTR)) return false;
    if (count > 0) read_.append(buffer, static_cast<std::size_t>(count));
  }
  return true;
}

void SuiteProcess::close_output() {
  if (output_fd_ >= 0) ::close(output_fd_);
  // Makes finish skip its read loop and report just what read_line had gathered; the destructor
  // then does not close the number twice.
  output_fd_ = -1;
}

SuiteProcess::~SuiteProcess() {
  if (output_fd_ >= 0) ::close(output_fd_);
  // The test matters: kill with -1 would signal every process this one may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Reads to the end before waiting, because a child blocked on a full pipe could not exit. Each
// absent result leaves pid_ set, so the destructor still kills the suite.
std::optional<SuiteResult> SuiteProcess::finish(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  SuiteResult result;
  result.output = std::exchange(read_, {});
  char buffer[65536];
  while (output_fd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd readable{output_fd_, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t count = ::read(output_fd_, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno == EIO)) break;  // EIO: a terminal's near end is closed
    if (count < 0 && errno != EINTR) return std::nullopt;
    if (count > 0) result.output.append(buffer, static_cast<std::size_t>(count));
  }
  rusage usage{};
  // The output has ended (or was closed here); the suite's exit follows.
  for (;;) {
    // WNOHANG returns 0 while the suite runs, which lets the loop check the deadline between naps
    // of 10 ms. wait4 gives the usage of this child, not a maximum over all children reaped.
    const pid_t reaped = ::wait4(pid_, &result.wait_status, WNOHANG, &usage);
    if (reaped == pid_) break;
    if (reaped < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    ::poll(nullptr, 0, 10);
  }
  // Once reaped, the number may go to another process, so the destructor must not signal it.
  pid_ = -1;
  result.peak_kilobytes = usage.ru_maxrss;
  return result;
}

}  // namespace test_support
