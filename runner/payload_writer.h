#pragma once
// A thread that writes the payload into the tool's standard input and then
// closes it, so the tool reads exactly the payload followed by end of input.
// A failed write (the tool exited or closed its input unread) is ignored and
// never costs the suite a SIGPIPE.

#include <string>
#include <string_view>
#include <thread>

#include "runner/cancel_signal.h"
#include "toolkit/unique_fd.h"

namespace runner {

class PayloadWriter {
 public:
  // fd must be non-blocking; payload must outlive the writer. With
  // `keep_open` the pipe stays open after the payload until the writer goes.
  PayloadWriter(toolkit::UniqueFd fd, std::string_view payload, CancelSignal& cancel, bool keep_open = false);
  PayloadWriter(const PayloadWriter&) = delete;
  PayloadWriter& operator=(const PayloadWriter&) = delete;
  ~PayloadWriter();  // fires the cancel signal, then joins

 private:
  CancelSignal& cancel_;
  std::thread thread_;
};

}  // namespace runner
