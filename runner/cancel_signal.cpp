#include "runner/cancel_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "toolkit/failure.h"
#include "toolkit/system_error.h"

namespace runner {

CancelSignal::CancelSignal(std::string_view failure_message) : fd_(::eventfd(0, EFD_CLOEXEC)) {
  if (!fd_) toolkit::fail(std::string(failure_message) + ": " + toolkit::system_error_text(errno));
}

void CancelSignal::fire() noexcept {
  // Adding 1 can only be refused near a counter overflow, which a handful of
  // fires never reaches; EINTR is retried.
  const std::uint64_t one = 1;
  while (::write(fd_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace runner
