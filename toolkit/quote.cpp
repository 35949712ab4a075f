/*
 * Builds the double-quoted form byte by byte; UTF-8 sequences pass through whole because their
 * bytes are all 0x80 or above.
 */
#include "toolkit/quote.h"

#include "toolkit/escape_sequence.h"

namespace toolkit {

void append_quoted_byte(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\0': out += "\\0"; break;
    default:
      if (c < 0x20 || c == 0x7f) {
        append_code_point_escape(out, c);
      } else {
        out += static_cast<char>(c);
      }
  }
}

std::string quoted(std::string_view text) {
  std::string out;
  // Exact when nothing needs an escape: the text and two quotes. Escapes make it grow.
  out.reserve(text.size() + 2);
  out += '"';
  for (unsigned char c : text) append_quoted_byte(out, c);
  out += '"';
  return out;
}

}  // namespace toolkit
