/*
 * Forwards to the fixtures' mismatch home, adding nothing of its own.
 */
#include "robustness/setting.h"

namespace robustness {

void make_mismatch(const std::filesystem::path& home) { fixtures::make_mismatch_home(home); }

}  // namespace robustness
