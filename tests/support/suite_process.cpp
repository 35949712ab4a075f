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

#include "tool/child_environment.h"
#include "tool/tool_command.h"
#include "toolkit/exec_vectors.h"
#include "toolkit/pipe.h"
#include "toolkit/spawn.h"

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

// The output's two ends: a pipe, or a pseudo-terminal whose far end the
// suite gets.
toolkit::Pipe output_ends(bool on_terminal) {
  if (!on_terminal) return toolkit::make_pipe();
  // O_NOCTTY, so it never becomes ours.
  toolkit::UniqueFd near(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  const char* name = !near || ::grantpt(near.get()) != 0 || ::unlockpt(near.get()) != 0 ? nullptr : ::ptsname(near.get());
  toolkit::UniqueFd far(name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!far) throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(errno));
  return toolkit::Pipe{std::move(near), std::move(far)};
}

}  // namespace

SuiteProcess::SuiteProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& variables, bool on_terminal,
                           std::string_view suite) {
  const tool::ToolCommand command = suite_command(suite, arguments, variables);
  const toolkit::CStringVector argv(tool::child_arguments(command).value());
  const toolkit::CStringVector envp(tool::child_environment(command).value());

  toolkit::Pipe output = output_ends(on_terminal);
  toolkit::SpawnActions actions;
  actions.open(STDIN_FILENO, "/dev/null", O_RDONLY);
  actions.dup_to(output.write.get(), STDOUT_FILENO);
  actions.dup_to(output.write.get(), STDERR_FILENO);
  pid_ = toolkit::spawn(argv.data()[0], actions, nullptr, argv.data(), envp.data());
  output_fd_ = output.read.release();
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
