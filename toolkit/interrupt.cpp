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
std::atomic<int> arrivals{0};  // signals other than SIGPIPE since the mark was cleared
std::atomic<int> wake_fd{-1};
std::atomic<int> last_resort_fd{-1};  // the write end; taken (set to -1) by whoever uses it
std::array<std::atomic<LastResort>, 4> last_resorts{};
// The `interrupted by` line: 0 not yet, 1 being written, 2 written.
std::atomic<int> line_state{0};
static_assert(std::atomic<int>::is_always_lock_free);  // used from a signal handler
static_assert(std::atomic<LastResort>::is_always_lock_free);

std::array<struct sigaction, kEndingSignals.size()> previous{};

[[noreturn]] void die_of(int signal_number) noexcept {
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);  // not reached: each of the signals ends a process by default
}

extern "C" void on_signal(int signal_number) {
  const int saved_errno = errno;
  int none = 0;
  const bool first = received.compare_exchange_strong(none, signal_number);
  if (signal_number != SIGPIPE && arrivals.fetch_add(1) > 0) {
    // The second one: the user means it. The helper thread ends what the
    // suite started and then the process; without one, or on a third, the
    // signal's default ends it once this handler returns.
    const int fd = last_resort_fd.exchange(-1);
    if (fd < 0 || ::write(fd, &signal_number, sizeof signal_number) != sizeof signal_number) {
      std::signal(signal_number, SIG_DFL);
      std::raise(signal_number);
    }
  } else if (first) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_fd.load(), &one, sizeof one);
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

// A closed output counts as the SIGPIPE its next write would raise.
void output_closed() noexcept {
  int none = 0;
  if (received.compare_exchange_strong(none, SIGPIPE)) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_fd.load(), &one, sizeof one);
  }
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

// Reads a second signal's number (0: the scope ended); -1 on an error.
int second_signal(int read_fd) noexcept {
  int signal_number = 0;
  ssize_t count = 0;
  while ((count = ::read(read_fd, &signal_number, sizeof signal_number)) < 0 && errno == EINTR) {
  }
  return count == sizeof signal_number ? signal_number : -1;
}

// Watches the outputs until a second signal's number comes (0: the scope
// ended), then runs the last resort and dies of the signal.
void helper_loop(int read_fd) noexcept {
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);  // handlers run on the other threads
  std::vector<pollfd> fds;
  try {
    fds = closable_outputs();
  } catch (...) {
    fds.clear();  // no memory for the watch: a closed output is seen at the next write
  }
  fds.insert(fds.begin(), pollfd{read_fd, POLLIN, 0});
  for (;;) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fds.resize(1);  // cannot watch: wait for the signal alone
      continue;
    }
    if (fds[0].revents != 0) break;
    for (std::size_t i = fds.size(); i-- > 1;) {
      if (fds[i].revents == 0) continue;
      output_closed();
      fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));  // it stays closed; watch it no more
    }
  }
  const int signal_number = second_signal(read_fd);
  if (signal_number <= 0) return;
  for (const std::atomic<LastResort>& action : last_resorts) {
    if (const LastResort run = action.load()) run();
  }
  write_line_unless_written();
  die_of(signal_number);
}

}  // namespace

void clear_mark() {
  if (wake_fd.load() >= 0) drain(wake_fd.load());
  received.store(0);
  arrivals.store(0);
  line_state.store(0);
}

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
  clear_mark();
  if (int fds[2]; ::pipe2(fds, O_CLOEXEC) == 0) {
    try {
      helper_ = std::thread(helper_loop, fds[0]);
      last_resort_read_ = fds[0];
      last_resort_fd.store(fds[1]);
    } catch (const std::system_error&) {
      // No thread: a second signal ends the suite without the last resort.
      ::close(fds[0]);
      ::close(fds[1]);
    }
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
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &previous[i], nullptr);
  if (helper_.joinable()) {
    // A handler that took the write end first has the helper end the
    // process; the join then never returns, as it should not.
    const int fd = last_resort_fd.exchange(-1);
    if (fd >= 0) {
      const int stop = 0;
      if (::write(fd, &stop, sizeof stop) == sizeof stop) helper_.join();
      else helper_.detach();
      ::close(fd);
    } else {
      helper_.join();
    }
    ::close(last_resort_read_);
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
