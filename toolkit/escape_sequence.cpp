/*
 * Formats a number as a backslash escape and appends it to the caller's string.
 */
#include "toolkit/escape_sequence.h"

#include <cstdio>

namespace toolkit {

namespace {

void append_formatted(std::string& out, const char* format, unsigned value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

}  // namespace

void append_code_point_escape(std::string& out, unsigned code_point) { append_formatted(out, "\\u{%02x}", code_point); }

void append_byte_escape(std::string& out, unsigned char byte) { append_formatted(out, "\\x%02x", byte); }

}  // namespace toolkit
