/*
 * Formats hex escapes into a small stack buffer and appends them, and picks for one byte between a
 * caller's named escape, a code point escape and the byte itself.
 */
#include "toolkit/escape_sequence.h"

#include <cstdio>

namespace toolkit {

namespace {

void append_formatted(std::string& out, const char* format, unsigned value) {
  // The braces form fits seven hex digits, 3 + 7 + 1 characters and the NUL; the largest code
  // point, 10ffff, needs six.
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

}  // namespace

void append_code_point_escape(std::string& out, unsigned code_point) { append_formatted(out, "\\u{%02x}", code_point); }

void append_byte_escape(std::string& out, unsigned char byte) { append_formatted(out, "\\x%02x", byte); }

void append_escaped(std::string& out, unsigned char byte, std::span<const NamedEscape> named) {
  for (const NamedEscape& entry : named) {
    if (static_cast<unsigned char>(entry.character) == byte) {
      out += entry.escape;
      return;
    }
  }
  if (byte < 0x20 || byte == 0x7f) {
    append_code_point_escape(out, byte);
  } else {
    out += static_cast<char>(byte);
  }
}

}  // namespace toolkit
