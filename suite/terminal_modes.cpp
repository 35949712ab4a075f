#include "suite/terminal_modes.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace suite {

namespace {

// Written once before any tool runs and read at the end, or by the last
// resort's thread; the fd is published last.
termios saved{};
std::atomic<int> saved_fd{-1};

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

TerminalModes::TerminalModes() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::isatty(fd) && ::tcgetattr(fd, &saved) == 0) {
      saved_fd.store(fd);
      return;
    }
  }
}

TerminalModes::~TerminalModes() {
  restore_terminal_modes();
  saved_fd.store(-1);
}

void restore_terminal_modes() noexcept {
  const int fd = saved_fd.load();
  if (fd < 0) return;
  termios now{};
  if (::tcgetattr(fd, &now) != 0 || same_modes(now, saved) || ::tcgetpgrp(fd) != ::getpgrp()) return;
  // A process group that just left the foreground would be stopped by SIGTTOU.
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &ttou, &before);
  ::tcsetattr(fd, TCSANOW, &saved);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace suite
