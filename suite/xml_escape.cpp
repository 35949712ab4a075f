/*
 * Builds the escaped copy in one pass: the text is split into code points, and each is appended to
 * a single output string as a replacement character, an ASCII escape or its own unchanged bytes.
 */
#include "suite/xml_escape.h"

#include "toolkit/code_points.h"
#include "toolkit/escape_sequence.h"

namespace suite {

namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";

void append_escaped_ascii(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    case '\t': out += "&#9;"; break;
    case '\n': out += "&#10;"; break;
    case '\r': out += "&#13;"; break;
    default:
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        toolkit::append_code_point_escape(out, static_cast<unsigned char>(c));
      } else {
        out += c;
      }
  }
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  toolkit::for_each_code_point(text, [&out](UChar32 c, std::string_view piece) {
    // This test has to come first: a negative value, the mark of ill-formed bytes, would also
    // satisfy c < 0x80 and be cast to a char.
    if (c < 0 || c == 0xfffd || c == 0xfffe || c == 0xffff) {
      // One U+FFFD for each maximal ill-formed subsequence; U+FFFE and U+FFFF
      // are no XML characters.
      out += kReplacement;
    } else if (c < 0x80) {
      append_escaped_ascii(out, static_cast<char>(c));
    } else {
      out += piece;
    }
  });
  return out;
}

}  // namespace suite
