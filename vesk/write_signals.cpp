/*
 * Ignores two signals process-wide, so a broken pipe surfaces as EPIPE.
 */
#include "vesk/write_signals.h"

#include <csignal>

namespace vesk {

void ignore_write_signals() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace vesk
