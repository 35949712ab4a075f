#pragma once
// How the bench shows the end of a child it started (with the toolkit's
// spawn, toolkit/spawn.h).

#include <string>

namespace bench {

// "exit status: 3" or "signal: 9".
std::string describe_status(int wait_status);

}  // namespace bench
