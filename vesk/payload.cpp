/*
 * Turns standard input into a StopPayload: a bounded read feeds the parser, and failure at either
 * stage gives the default payload.
 */
#include "vesk/payload.h"

#include <unistd.h>

#include <array>

#include "vesk/json_members.h"
#include "vesk/posix_io.h"
#include "vesk/seams.h"

namespace vesk {

StopPayload parse_payload(std::string_view bytes) {
  static constexpr std::array<std::string_view, 2> kKeys{"session_id", "stop_hook_active"};
  StopPayload payload;
  const auto members = pick_top_level_members(bytes, kKeys);
  if (!members) return payload;
  // Members come back in the order of kKeys, so reordering the keys means changing both indices.
  if ((*members)[0].is_string()) payload.session_id = (*members)[0].text;
  payload.stop_hook_active = seam::stop_hook_active((*members)[1].is_true(), bytes);
  return payload;
}

StopPayload read_payload_from_stdin() {
  const ReadResult read = read_stream(STDIN_FILENO, kPayloadLimit, kPayloadWait);
  // Input past the limit is dropped whole, not parsed as a prefix.
  if (read.status != ReadStatus::ok) return {};
  return parse_payload(read.bytes);
}

}  // namespace vesk
