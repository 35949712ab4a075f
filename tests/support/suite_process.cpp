#include "tests/support/suite_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tool/child_environment.h"
#include "tool/tool_command.h"

namespace test_support {

namespace {

// The suite's command: its path and arguments, the variables set on top of
// this process's environment.
tool::ToolCommand suite_command(std::string_view suite, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& variables) {
  tool::ToolCommand command(std::filesystem::path(VC_TEST_BIN_DIR) / suite);
  for (const std::string& argument : arguments) command.arg(argument);
  for (const auto& [name, value] : variables) command.env(name, std::string_view(value));
  return command;
}

}  // namespace

SuiteProcess::SuiteProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& variables, bool on_terminal,
                           std::string_view suite) {
  const tool::ToolCommand command = suite_command(suite, arguments, variables);
  const tool::CStringVector argv(tool::child_arguments(command).value());
  const tool::CStringVector envp(tool::child_environment(command).value());

  int fds[2];
  if (on_terminal) {
    // The terminal's far end; O_NOCTTY, so it never becomes ours.
    fds[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    const char* name = fds[0] < 0 || ::grantpt(fds[0]) != 0 || ::unlockpt(fds[0]) != 0 ? nullptr : ::ptsname(fds[0]);
    fds[1] = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fds[1] < 0) {
      const int error_number = errno;
      if (fds[0] >= 0) ::close(fds[0]);
      throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(error_number));
    }
  } else if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  int result = posix_spawn_file_actions_init(&actions);
  if (result == 0) {
    // Each step reports its error as its result; the first one stops the rest.
    result = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (result == 0) result = posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (result == 0) result = posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    if (result == 0) result = ::posix_spawn(&pid_, argv.data()[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
  }
  ::close(fds[1]);
  output_fd_ = fds[0];
  if (result != 0) {
    ::close(output_fd_);
    throw std::runtime_error(std::string("cannot start the suite: ") + std::strerror(result));
  }
}

SuiteProcess::~SuiteProcess() {
  if (output_fd_ >= 0) ::close(output_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::optional<SuiteResult> SuiteProcess::finish(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  SuiteResult result;
  char buffer[65536];
  for (;;) {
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
  // The output has ended; the suite's exit follows at once.
  if (::wait4(pid_, &result.wait_status, 0, &usage) != pid_) return std::nullopt;
  pid_ = -1;
  result.peak_kilobytes = usage.ru_maxrss;
  return result;
}

}  // namespace test_support
