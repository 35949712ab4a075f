#include "toolkit/signal_name.h"

#include <cstring>

namespace toolkit {

// sigabbrev_np is thread-safe, unlike strsignal.
std::string signal_name(int signal_number) {
  const char* abbreviation = ::sigabbrev_np(signal_number);
  if (abbreviation == nullptr) return {};
  return std::string("SIG") + abbreviation;
}

}  // namespace toolkit
