#include "suite/xml_escape.h"

#include <cstdio>

namespace suite {

namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";

// Length of the well-formed UTF-8 sequence at `at`, or, when it is
// ill-formed, minus the length of its maximal ill-formed prefix.
int sequence_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  int length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the second byte's range narrows for some leads
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;   // no overlong forms
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (at + i >= text.size()) return -i;
    unsigned char b = byte(at + i);
    bool ok = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xbf);
    if (!ok) return -i;
  }
  return length;
}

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
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    int length = sequence_length(text, at);
    if (length < 0) {
      out += kReplacement;
      at += static_cast<std::size_t>(-length);
    } else if (length == 1) {
      append_escaped_ascii(out, text[at++]);
    } else {
      std::string_view sequence = text.substr(at, static_cast<std::size_t>(length));
      out += sequence == "\xef\xbf\xbe" || sequence == "\xef\xbf\xbf" ? kReplacement : sequence;
      at += static_cast<std::size_t>(length);
    }
  }
  return out;
}

}  // namespace suite
