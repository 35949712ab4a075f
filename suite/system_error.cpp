#include "suite/system_error.h"

#include <system_error>

namespace suite {

std::string system_error_text(int error_number) {
  // generic_category() goes through strerror_r, so worker threads may call it.
  return std::generic_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace suite
