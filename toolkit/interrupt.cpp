#include "toolkit/interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "toolkit/failure.h"
#include "toolkit/signal_name.h"
#include "toolkit/system_error.h"

namespace toolkit {

namespace {

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE};

std::atomic<int> received{0};
std::atomic<int> wake_fd{-1};
// The handler's pipe: each signal's number, for the helper to read; a 0 from
// the scope's end stops the helper. Never closed, so that a handler still
// running never writes to a descriptor that was closed or made anew.
std::atomic<int> signal_read_fd{-1};
std::atomic<int> signal_write_fd{-1};
std::array<std::atomic<LastResort>, 4> last_resorts{};
// The `interrupted by` line: 0 not yet, 1 being written, 2 written.
std::atomic<int> line_state{0};
static_assert(std::atomic<int>::is_always_lock_free);  // used from a signal handler

std::array<struct sigaction, kEndingSignals.size()> previous{};

// The signals the helper takes: all but SIGPIPE. A write raises that one on
// the thread that wrote, which looks at the mark as soon as its write
// returns, so its handler marks the run itself.
sigset_t taken_signals() {
  sigset_t taken;
  sigemptyset(&taken);
  for (const int signal_number : kEndingSignals) {
    if (signal_number != SIGPIPE) sigaddset(&taken, signal_number);
  }
  return taken;
}

[[noreturn]] void die_of(int signal_number) noexcept {
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);  // not reached: each of the signals ends a process by default
}

// Marks the run interrupted by `signal_number` unless it already was, and
// wakes whatever waits on interrupt_fd().
void mark(int signal_number) noexcept {
  int none = 0;
  if (received.compare_exchange_strong(none, signal_number)) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_fd.load(), &one, sizeof one);
  }
}

// Only hands the signal on: the helper thread, which reads the pipe, does
// the rest in the order the signals came, whenever the handler ran.
extern "C" void on_signal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGPIPE) {
    mark(SIGPIPE);
  } else if (::write(signal_write_fd.load(), &signal_number, sizeof signal_number) != sizeof signal_number) {
    // The pipe is full of signals not yet read: the user means it.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  errno = saved_errno;
}

void drain(int fd) {
  std::uint64_t count = 0;
  while (::read(fd, &count, sizeof count) > 0) {
  }
}

// The suite's own output streams that are pipes: a reader that closes one
// (`| head -n 1`) shows as POLLERR at once, long before the next write
// would raise SIGPIPE.
std::vector<pollfd> closable_outputs() {
  std::vector<pollfd> outputs;
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) outputs.push_back({fd, 0, 0});
  }
  return outputs;
}

// The line, for a run that the second signal ends before the harness could
// say it; one being written is given a moment to be.
void write_line_unless_written() noexcept {
  if (claim_interrupt_line()) {
    try {
      const std::string line = "\n" + interrupt_text(received.load()) + "\n";
      [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    } catch (...) {
      // No memory for the line: the exit status still tells.
    }
    return;
  }
  for (int waited = 0; waited < 100 && line_state.load() != 2; ++waited) ::usleep(5'000);
}

// The second signal: the user means it. What the suite started is ended,
// then the process, of that signal.
[[noreturn]] void last_resort(int signal_number) noexcept {
  // A third one ends the process at once, as by default.
  for (const int ending : kEndingSignals) {
    if (ending != SIGPIPE) std::signal(ending, SIG_DFL);
  }
  for (const std::atomic<LastResort>& action : last_resorts) {
    if (const LastResort run = action.load()) run();
  }
  write_line_unless_written();
  die_of(signal_number);
}

// The next number the handler wrote, 0 for the scope's end, or -1 when none
// is there yet.
int next_signal(int read_fd) noexcept {
  int signal_number = 0;
  ssize_t count = 0;
  while ((count = ::read(read_fd, &signal_number, sizeof signal_number)) < 0 && errno == EINTR) {
  }
  return count == sizeof signal_number ? signal_number : -1;
}

// Takes the ending signals, which every other thread of the scope blocks,
// and watches the outputs, until the scope ends or a second signal ends the
// process. Its only blocking call is poll, where a signal's handler runs at
// once, under ThreadSanitizer's runtime too.
void helper_loop(int read_fd) noexcept {
  const sigset_t taken = taken_signals();
  ::pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
  std::vector<pollfd> fds;
  try {
    fds = closable_outputs();
  } catch (...) {
    fds.clear();  // no memory for the watch: a closed output is seen at the next write
  }
  fds.insert(fds.begin(), pollfd{read_fd, POLLIN, 0});
  int arrivals = 0;
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;  // a handler ran: its number is in the pipe
      fds.resize(1);                 // cannot watch: wait for the signals alone
      continue;
    }
    for (std::size_t i = fds.size(); i-- > 1;) {
      if (fds[i].revents == 0) continue;
      mark(SIGPIPE);  // a closed output counts as the SIGPIPE its next write would raise
      fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));  // it stays closed; watch it no more
    }
    for (int signal_number; (signal_number = next_signal(read_fd)) >= 0;) {
      if (signal_number == 0) return;
      if (++arrivals > 1) last_resort(signal_number);
      mark(signal_number);
    }
  }
}

// Clears the mark and what a scope before left unread.
void clear_mark() {
  if (wake_fd.load() >= 0) drain(wake_fd.load());
  if (signal_read_fd.load() >= 0) {
    while (next_signal(signal_read_fd.load()) >= 0) {
    }
  }
  received.store(0);
  line_state.store(0);
}

}  // namespace

bool claim_interrupt_line() noexcept {
  int none = 0;
  return line_state.compare_exchange_strong(none, 1);
}

void interrupt_line_written() noexcept { line_state.store(2); }

void on_last_resort(LastResort action) noexcept {
  for (std::atomic<LastResort>& slot : last_resorts) {
    LastResort empty = nullptr;
    if (slot.load() == action || slot.compare_exchange_strong(empty, action)) return;
  }
}

InterruptScope::InterruptScope() {
  if (wake_fd.load() < 0) {
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) problem_ = "eventfd: " + system_error_text(errno);
    wake_fd.store(fd);
  }
  if (signal_read_fd.load() < 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      problem_ = "pipe: " + system_error_text(errno);
      return;  // nothing to hand a signal on by: each ends the suite as by default
    }
    signal_write_fd.store(fds[1]);
    signal_read_fd.store(fds[0]);
  }
  clear_mark();
  // Blocked on this thread, so on every thread started from here on: the
  // system hands each such signal to the one thread that does not block it.
  const sigset_t taken = taken_signals();
  ::pthread_sigmask(SIG_BLOCK, &taken, &previous_mask_);
  try {
    helper_ = std::thread(helper_loop, signal_read_fd.load());
  } catch (const std::system_error& error) {
    ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    problem_ = std::string("a thread for the signals: ") + error.what();
    return;  // nothing reads the pipe: each signal ends the suite as by default
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (::sigaction(kEndingSignals[i], &action, &previous[i]) != 0 && problem_.empty()) {
      problem_ = "sigaction: " + system_error_text(errno);
    }
  }
}

InterruptScope::~InterruptScope() {
  if (helper_.joinable()) {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &previous[i], nullptr);
    // A second signal the helper read first has it end the process; the
    // join then never returns, as it should not.
    const int stop = 0;
    if (::write(signal_write_fd.load(), &stop, sizeof stop) == sizeof stop) {
      helper_.join();
    } else {
      helper_.detach();
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  clear_mark();
}

int interrupt_signal() noexcept { return received.load(); }

int interrupt_fd() noexcept { return wake_fd.load(); }

std::string interrupt_text(int signal_number) {
  const std::string name = signal_name(signal_number);
  std::string text = "interrupted by " + (name.empty() ? "signal " + std::to_string(signal_number) : name);
  if (signal_number == SIGPIPE) text += " (the output was closed)";
  return text;
}

void fail_if_interrupted(std::string_view prefix) {
  if (const int signal_number = interrupt_signal(); signal_number != 0) {
    fail(std::string(prefix) + interrupt_text(signal_number));
  }
}

}  // namespace toolkit
