#pragma once
// The Stop-hook payload the host writes to standard input.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// Anything longer counts as an empty payload.
inline constexpr std::size_t kPayloadLimit = 1024 * 1024;
// The host writes the payload at once and closes the pipe; a standard input
// still open after this long counts as an empty payload.
inline constexpr std::chrono::milliseconds kPayloadWait{3000};

struct StopPayload {
  std::string session_id;  // empty when absent or not a string
  bool stop_hook_active = false;
};

// Bytes that are not one JSON object give the empty payload.
StopPayload parse_payload(std::string_view bytes);

// Reads standard input within kPayloadLimit and kPayloadWait. A terminal
// gives the empty payload at once, so a hand-run `vesk hook-idle` does not
// wait for input.
StopPayload read_payload_from_stdin();

}  // namespace vesk
