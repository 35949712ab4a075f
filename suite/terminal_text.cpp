#include "suite/terminal_text.h"

#include <unicode/utf8.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>

namespace suite {

namespace {

bool is_control(UChar32 c) { return (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7f && c <= 0x9f); }

void append_escaped(std::string& out, const char* format, unsigned value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

}  // namespace

std::string terminal_safe(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    UChar32 c;
    U8_NEXT(bytes, at, text.size(), c);
    if (c >= 0 && is_control(c)) {
      append_escaped(out, "\\u{%02x}", static_cast<unsigned>(c));
    } else if (c < 0) {
      for (std::size_t i = start; i < at; ++i) {
        if (bytes[i] >= 0x80 && bytes[i] <= 0x9f) {
          append_escaped(out, "\\x%02x", bytes[i]);
        } else {
          out += static_cast<char>(bytes[i]);
        }
      }
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

bool is_terminal(const std::ostream& stream) {
  if (&stream == &std::cout) return ::isatty(STDOUT_FILENO) == 1;
  if (&stream == &std::cerr) return ::isatty(STDERR_FILENO) == 1;
  return false;
}

}  // namespace suite
