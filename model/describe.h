#pragma once
// An example in a few readable words, as a failure shows it:
//   home {sentinel 1.10.9; perches: p (session s), q (session t); no changelog}
//   turn 1: hook-idle {"session_id":"t","stop_hook_active":false}

#include <string>

#include "model/home.h"

namespace model {

std::string describe_home(const Home& home);
std::string describe_turn(const Turn& turn);

}  // namespace model
