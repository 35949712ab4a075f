#pragma once
// The mismatch most robustness inputs are tried in: the self perch
// `test-vesk` for the session `test-session`, the six-entry changelog and a
// sentinel of the old version 1.10.9, while the tool is 1.10.10.

#include <filesystem>
#include <string_view>

namespace robustness {

inline constexpr std::string_view kOldVersion = "1.10.9";
inline constexpr std::string_view kSelfPerch = "test-vesk";

// With `with_spool`, the self perch's spool already holds rows of other
// senders, as the session's instance leaves it.
void make_mismatch(const std::filesystem::path& home, bool with_spool);

// HOME/veskery/test-vesk/spool.db
std::filesystem::path self_spool(const std::filesystem::path& home);

}  // namespace robustness
