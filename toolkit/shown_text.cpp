#include "toolkit/shown_text.h"

namespace toolkit {

std::string more_bytes_note(std::uint64_t not_shown) {
  return "\xE2\x80\xA6 (" + std::to_string(not_shown) + " more bytes)";
}

std::size_t shown_length(std::string_view text) {
  if (text.size() <= kShownBytes) return text.size();
  // A sequence the cut would split goes whole to the rest: back to its lead.
  std::size_t end = kShownBytes;
  for (int step = 0; step < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++step) --end;
  return end;
}

std::string shown_text(std::string_view text) {
  const std::size_t shown = shown_length(text);
  std::string result(text.substr(0, shown));
  if (shown < text.size()) result += more_bytes_note(text.size() - shown);
  return result;
}

}  // namespace toolkit
