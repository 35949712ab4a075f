#include "suite/xml_escape.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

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
        char buffer[12];
        std::snprintf(buffer, sizeof buffer, "\\u{%02x}", static_cast<unsigned char>(c));
        out += buffer;
      } else {
        out += c;
      }
  }
}

}  // namespace

std::string xml_escape(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    UChar32 c;
    // ICU replaces each maximal ill-formed subsequence by one U+FFFD.
    U8_NEXT_OR_FFFD(bytes, at, text.size(), c);
    if (c < 0x80) {
      append_escaped_ascii(out, static_cast<char>(c));
    } else if (c == 0xfffd || c == 0xfffe || c == 0xffff) {
      out += kReplacement;  // U+FFFE and U+FFFF are no XML characters
    } else {
      out += text.substr(start, at - start);
    }
  }
  return out;
}

}  // namespace suite
