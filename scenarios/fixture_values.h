#pragma once
// Values many scenarios share.

#include <string_view>

namespace scenarios {

// The version every scenario makes the tool believe it is.
inline constexpr std::string_view kToolVersion = "1.10.10";

// The Stop-hook payload of most hook-idle runs (29 bytes, no line feed).
inline constexpr std::string_view kSessionPayload = R"({"session_id":"test-session"})";

}  // namespace scenarios
