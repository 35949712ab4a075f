#include "suite/signal_name.h"

#include <cstring>

namespace suite {

// sigabbrev_np is thread-safe, unlike strsignal.
std::string signal_name(int signal_number) {
  const char* abbreviation = ::sigabbrev_np(signal_number);
  if (abbreviation == nullptr) return {};
  return std::string("SIG") + abbreviation;
}

}  // namespace suite
