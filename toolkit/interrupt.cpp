#include "toolkit/interrupt.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include "toolkit/failure.h"
#include "toolkit/signal_name.h"
#include "toolkit/system_error.h"

namespace toolkit {

namespace {

std::atomic<int> received{0};
std::atomic<int> wake_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);  // used from a signal handler

struct sigaction previous_int {};
struct sigaction previous_term {};

extern "C" void on_signal(int signal_number) {
  const int saved_errno = errno;
  if (received.exchange(signal_number) != 0) {
    // The second one: the user means it.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wake_fd.load(), &one, sizeof one);
  errno = saved_errno;
}

void drain(int fd) {
  std::uint64_t count = 0;
  while (::read(fd, &count, sizeof count) > 0) {
  }
}

}  // namespace

void clear_mark() {
  if (wake_fd.load() >= 0) drain(wake_fd.load());
  received.store(0);
}

InterruptScope::InterruptScope() {
  if (wake_fd.load() < 0) {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) problem_ = "eventfd: " + toolkit::system_error_text(errno);
    wake_fd.store(fd);
  }
  clear_mark();
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGINT, &action, &previous_int) != 0 || ::sigaction(SIGTERM, &action, &previous_term) != 0) {
    problem_ = "sigaction: " + toolkit::system_error_text(errno);
  }
}

InterruptScope::~InterruptScope() {
  ::sigaction(SIGINT, &previous_int, nullptr);
  ::sigaction(SIGTERM, &previous_term, nullptr);
  clear_mark();
}

int interrupt_signal() noexcept { return received.load(); }

int interrupt_fd() noexcept { return wake_fd.load(); }

std::string interrupt_text(int signal_number) {
  const std::string name = signal_name(signal_number);
  return "interrupted by " + (name.empty() ? "signal " + std::to_string(signal_number) : name);
}

void fail_if_interrupted(std::string_view prefix) {
  if (const int signal_number = interrupt_signal(); signal_number != 0) {
    fail(std::string(prefix) + interrupt_text(signal_number));
  }
}

}  // namespace toolkit
