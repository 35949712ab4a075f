#pragma once
// "<strerror> (os error N)": the form in which every setup failure carries
// the system's error.

#include <string>

namespace suite {

std::string system_error_text(int error_number);

}  // namespace suite
