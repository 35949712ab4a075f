#include "runner/payload_writer.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace runner {

namespace {

sigset_t sigpipe_only() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

// A write to a pipe without a reader raises SIGPIPE in the writing thread.
// Blocked here, it stays pending on this thread alone and is taken off below,
// so the rest of the suite keeps its own disposition untouched.
bool block_sigpipe() {
  const sigset_t set = sigpipe_only();
  return ::pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

void consume_sigpipe() noexcept {
  const sigset_t set = sigpipe_only();
  const timespec no_wait{0, 0};
  while (::sigtimedwait(&set, nullptr, &no_wait) < 0 && errno == EINTR) {
  }
}

// False when cancelled or the pipe cannot be polled.
bool wait_writable(int fd, int cancel_fd) {
  for (;;) {
    pollfd fds[2] = {{cancel_fd, POLLIN, 0}, {fd, POLLOUT, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && fds[0].revents == 0;
  }
}

void write_payload(int fd, std::string_view payload, int cancel_fd) {
  if (!block_sigpipe()) return;  // writing unprotected could kill the suite
  std::size_t written = 0;
  while (written < payload.size()) {
    const std::size_t chunk = std::min<std::size_t>(payload.size() - written, SSIZE_MAX);
    const ssize_t count = ::write(fd, payload.data() + written, chunk);
    if (count >= 0) {
      written += static_cast<std::size_t>(count);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_writable(fd, cancel_fd)) return;
    } else if (errno == EPIPE) {
      consume_sigpipe();
      return;
    } else if (errno != EINTR) {
      return;
    }
  }
}

// Until the cancel signal fires.
void wait_cancelled(int cancel_fd) {
  pollfd fd{cancel_fd, POLLIN, 0};
  while (::poll(&fd, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

PayloadWriter::PayloadWriter(toolkit::UniqueFd fd, std::string_view payload, CancelSignal& cancel, bool keep_open)
    : cancel_(cancel) {
  thread_ = std::thread([fd = std::move(fd), payload, cancel_fd = cancel.fd(), keep_open]() mutable {
    write_payload(fd.get(), payload, cancel_fd);
    if (keep_open) wait_cancelled(cancel_fd);
    fd.reset();  // end of input for the tool
  });
}

PayloadWriter::~PayloadWriter() {
  cancel_.fire();
  if (thread_.joinable()) thread_.join();
}

}  // namespace runner
