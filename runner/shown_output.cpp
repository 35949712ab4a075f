/*
 * Cuts an output to what a failure message shows, decodes it and notes how much was left out.
 */
#include "runner/shown_output.h"

#include <algorithm>

#include "runner/decode.h"

namespace runner {

std::string shown_output(std::string_view bytes, std::uint64_t total_bytes) {
  std::string_view shown = bytes;
  if (shown.size() > kShownBytes) shown = shown.substr(0, complete_prefix_length(shown.substr(0, kShownBytes)));
  std::string text = decode_utf8(shown);
  const std::uint64_t total = std::max<std::uint64_t>(total_bytes, bytes.size());
  // Counted in raw bytes, so a character dropped whole at the cut is included.
  if (total > shown.size()) text += toolkit::more_bytes_note(total - shown.size());
  return text;
}

}  // namespace runner
