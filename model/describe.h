#pragma once
// An example in a few readable words, as a failure shows it:
//   home {sentinel 1.10.9; perches: p (session s), q (session t); no changelog}
//   turn 1: hook-idle {"session_id":"t","stop_hook_active":false}

#include <string>
#include <string_view>

#include "model/home.h"

namespace model {

// A text as a failure shows it: as it stands when it reads plainly, else
// in the quoted form; cut after 260 bytes, with its length.
std::string shown(std::string_view bytes);

std::string describe_home(const Home& home);
std::string describe_turn(const Turn& turn);

}  // namespace model
