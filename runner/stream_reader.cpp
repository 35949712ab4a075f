#include "runner/stream_reader.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "toolkit/interrupt.h"

namespace runner {

namespace {

enum class Drain { more, end, failed };

// Reads what the pipe holds now.
Drain read_available(int fd, StreamCapture& capture) {
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count > 0) {
      capture.add(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    } else if (count == 0) {
      return Drain::end;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return Drain::more;
    } else if (errno != EINTR) {
      return Drain::failed;
    }
  }
}

// Cancellation and an interrupt of the suite are looked at first, so a stream
// that never ends cannot hold the thread once the run has given up on it.
CapturedStream drain(const toolkit::UniqueFd& fd, int cancel_fd, StreamSearch* search, std::size_t kept_bytes) {
  StreamCapture capture(kept_bytes, search);
  for (;;) {
    pollfd fds[3] = {{cancel_fd, POLLIN, 0}, {toolkit::interrupt_fd(), POLLIN, 0}, {fd.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (fds[0].revents != 0 || fds[1].revents != 0) return capture.take();
    if (fds[2].revents == 0) continue;
    switch (read_available(fd.get(), capture)) {
      case Drain::more: break;
      case Drain::end: return capture.take();
      case Drain::failed: return {};
    }
  }
}

}  // namespace

StreamReader::StreamReader(toolkit::UniqueFd fd, CancelSignal& cancel, StreamSearch* search, std::size_t kept_bytes)
    : cancel_(cancel) {
  std::promise<CapturedStream> promise;
  stream_ = promise.get_future();
  thread_ = std::thread([fd = std::move(fd), promise = std::move(promise), cancel_fd = cancel.fd(), search,
                         kept_bytes]() mutable {
    try {
      CapturedStream stream = drain(fd, cancel_fd, search, kept_bytes);
      fd.reset();  // the tool gets EPIPE rather than a full pipe if it writes on
      promise.set_value(std::move(stream));
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  });
}

StreamReader::~StreamReader() {
  cancel_.fire();
  if (thread_.joinable()) thread_.join();
}

bool StreamReader::wait_until(std::chrono::steady_clock::time_point deadline) const {
  return stream_.wait_until(deadline) == std::future_status::ready;
}

CapturedStream StreamReader::take() { return stream_.get(); }

}  // namespace runner
