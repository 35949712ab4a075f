#pragma once
// A one-shot signal that wakes every thread polling it: an eventfd that turns
// readable for good once fired. The run fires it when it gives up on the
// tool's pipes, so no reader or writer thread can outlast the run.

#include <string_view>

#include "toolkit/unique_fd.h"

namespace runner {

class CancelSignal {
 public:
  // Fails with failure_message + ": " + the system's error.
  explicit CancelSignal(std::string_view failure_message);

  void fire() noexcept;
  int fd() const noexcept { return fd_.get(); }  // poll for POLLIN

 private:
  toolkit::UniqueFd fd_;
};

}  // namespace runner
