#pragma once
// Test-only: a signal sent to this whole process, as a Ctrl-C sends one, and
// a bounded wait until the run is marked interrupted. The suite takes its
// signals on a thread of its own (toolkit/interrupt.h), so the mark comes a
// moment after the signal, and a signal raised on one thread is not taken.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "toolkit/interrupt.h"

namespace test_support {

inline void interrupt_self(int signal_number) {
  ::kill(::getpid(), signal_number);
  pollfd marked{toolkit::interrupt_fd(), POLLIN, 0};
  while (toolkit::interrupt_signal() == 0 && ::poll(&marked, 1, 10'000) < 0 && errno == EINTR) {
  }
}

}  // namespace test_support
