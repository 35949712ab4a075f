#pragma once
// A thread that drains one of the tool's output pipes to end of stream. Both
// streams are drained at once, so a tool that writes much to one of them
// never blocks on it. What the reader keeps is bounded (stream_capture.h).
// A read error makes the stream count as empty.

#include <chrono>
#include <future>
#include <thread>

#include "runner/cancel_signal.h"
#include "runner/stream_capture.h"
#include "toolkit/unique_fd.h"

namespace runner {

class StreamReader {
 public:
  // fd must be non-blocking; it is closed as soon as the stream ends.
  // `search`, when given, sees every byte and must outlive the reader. The
  // first `kept_bytes` of the stream are kept, the rest only counted.
  StreamReader(toolkit::UniqueFd fd, CancelSignal& cancel, StreamSearch* search = nullptr, std::size_t kept_bytes = kKeptBytes);
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;
  ~StreamReader();  // fires the cancel signal, then joins

  // True once the stream has ended (or the reader was cancelled).
  bool wait_until(std::chrono::steady_clock::time_point deadline) const;
  CapturedStream take();  // waits for the end

 private:
  CancelSignal& cancel_;
  std::future<CapturedStream> stream_;
  std::thread thread_;
};

}  // namespace runner
