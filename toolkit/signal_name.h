#pragma once
// The name a signal goes by in messages.

#include <string>

namespace toolkit {

// "SIGKILL" for 9; empty for a number the platform has no name for.
std::string signal_name(int signal_number);

}  // namespace toolkit
