// A stand-in tool for the run tests; argv[1] names what it does:
//   exit N [OUT [ERR]]  write OUT/ERR unread stdin aside, exit with code N
//   flood BYTES         BYTES to each of stdout and stderr, interleaved
//   blank BYTES [TAIL]  BYTES spaces to stdout, then TAIL
//   signal N            die of signal N
//   sleep               never exit
//   grandchild PIDFILE  fork a child in the same group, write its pid, both sleep
//   orphan PIDFILE      fork a child that leaves the group holding the pipes, sleep
//   echo                copy stdin to stdout
//   env NAME            print NAME's value, or "<unset>"
//   args ...            each further argument, NUL-terminated
//   sigpipe             "default"/"changed" and "unblocked"/"blocked" for SIGPIPE
//   fds                 "0 open 1 closed 2 open", on stderr, or on stdout when stderr is closed

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "toolkit/write_all.h"

namespace {

using toolkit::write_all;

[[noreturn]] void sleep_forever() {
  for (;;) ::pause();
}

// Byte i of a stream: a letter cycling from `first`, so a lost or doubled
// chunk shows up in the comparison.
std::string pattern(char first, std::size_t begin, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + (begin + i) % 26);
  return bytes;
}

int flood(std::size_t total) {
  constexpr std::size_t kChunk = 4096;
  for (std::size_t done = 0; done < total; done += kChunk) {
    const std::size_t size = std::min(kChunk, total - done);
    if (!write_all(STDOUT_FILENO, pattern('a', done, size)) || !write_all(STDERR_FILENO, pattern('A', done, size))) {
      return 1;
    }
  }
  return 0;
}

int blank(std::size_t total, const char* tail) {
  const std::string spaces(64 * 1024, ' ');
  for (std::size_t done = 0; done < total; done += spaces.size()) {
    if (!write_all(STDOUT_FILENO, std::string_view(spaces).substr(0, std::min(spaces.size(), total - done)))) return 1;
  }
  return tail == nullptr || write_all(STDOUT_FILENO, tail) ? 0 : 1;
}

int fork_sleeper(const char* pid_file, bool leave_group) {
  const pid_t pid = ::fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    if (leave_group && ::setsid() < 0) std::_Exit(1);
    sleep_forever();
  }
  FILE* file = std::fopen(pid_file, "w");
  if (file == nullptr) return 1;
  std::fprintf(file, "%d\n", static_cast<int>(pid));
  if (std::fclose(file) != 0) return 1;
  sleep_forever();
}

int echo() {
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count == 0) return 0;
    if (count < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (!write_all(STDOUT_FILENO, std::string_view(buffer, static_cast<std::size_t>(count)))) return 1;
  }
}

int sigpipe_state() {
  struct sigaction action {};
  sigset_t mask;
  if (::sigaction(SIGPIPE, nullptr, &action) != 0 || ::sigprocmask(SIG_BLOCK, nullptr, &mask) != 0) return 1;
  std::string text = action.sa_handler == SIG_DFL ? "default" : "changed";
  text += sigismember(&mask, SIGPIPE) ? " blocked" : " unblocked";
  return write_all(STDOUT_FILENO, text) ? 0 : 1;
}

int exit_with(int argc, char** argv) {
  if (argc > 3 && !write_all(STDOUT_FILENO, argv[3])) return 1;
  if (argc > 4 && !write_all(STDERR_FILENO, argv[4])) return 1;
  return std::atoi(argv[2]);
}

int args(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    if (!write_all(STDOUT_FILENO, std::string_view(argv[i], std::strlen(argv[i]) + 1))) return 1;
  }
  return 0;
}

int fds() {
  std::string report;
  for (int fd = 0; fd < 3; ++fd) {
    report += std::to_string(fd) + (::fcntl(fd, F_GETFD) < 0 ? " closed" : " open") + (fd < 2 ? " " : "");
  }
  const int to = ::fcntl(STDERR_FILENO, F_GETFD) < 0 ? STDOUT_FILENO : STDERR_FILENO;
  return write_all(to, report) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "exit" && argc > 2) return exit_with(argc, argv);
  if (mode == "flood" && argc > 2) return flood(std::strtoull(argv[2], nullptr, 10));
  if (mode == "blank" && argc > 2) return blank(std::strtoull(argv[2], nullptr, 10), argc > 3 ? argv[3] : nullptr);
  if (mode == "signal" && argc > 2) {
    ::signal(std::atoi(argv[2]), SIG_DFL);
    ::raise(std::atoi(argv[2]));
    return 1;
  }
  if (mode == "sleep") sleep_forever();
  if (mode == "grandchild" && argc > 2) return fork_sleeper(argv[2], false);
  if (mode == "orphan" && argc > 2) return fork_sleeper(argv[2], true);
  if (mode == "echo") return echo();
  if (mode == "env" && argc > 2) {
    const char* value = std::getenv(argv[2]);
    return write_all(STDOUT_FILENO, value != nullptr ? value : "<unset>") ? 0 : 1;
  }
  if (mode == "args") return args(argc, argv);
  if (mode == "sigpipe") return sigpipe_state();
  if (mode == "fds") return fds();
  std::fprintf(stderr, "vc_helper_tool: unknown mode\n");
  return 2;
}
