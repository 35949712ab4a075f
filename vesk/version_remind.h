#pragma once
// `vesk version-remind VERSION`: records VERSION as the last seen version,
// so that the next Stop hook reports the change from VERSION to the own
// version. Any valid semantic version is taken, also one lower than the
// recorded or the own version: that is how a user asks to be told again.

#include <string_view>

#include "vesk/environment.h"

namespace vesk {

inline constexpr int kExitInvalidVersion = 1;
inline constexpr int kExitNotRecorded = 2;

// 0 when recorded. kExitInvalidVersion, with a line naming "semver" and
// the input escaped, when VERSION is not a semantic version or is longer
// than a sentinel can hold (kMaxRecordedVersionSize): then no sentinel is
// created or changed. kExitNotRecorded when the write failed.
int version_remind_main(const Environment& env, std::string_view version) noexcept;

}  // namespace vesk
