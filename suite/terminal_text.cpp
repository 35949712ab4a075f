/*
 * Escapes control characters one code point at a time, and tells whether a stream leads to a
 * terminal.
 */
#include "suite/terminal_text.h"

#include <unistd.h>

#include <iostream>

#include "toolkit/code_points.h"
#include "toolkit/escape_sequence.h"

namespace suite {

namespace {

bool is_control(UChar32 c) { return (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7f && c <= 0x9f); }

}  // namespace

std::string terminal_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  toolkit::for_each_code_point(text, [&out](UChar32 c, std::string_view piece) {
    if (c >= 0 && is_control(c)) {
      toolkit::append_code_point_escape(out, static_cast<unsigned>(c));
    } else if (c < 0) {
      // A negative c marks ill-formed input, so its bytes are judged singly: 0x9b is escaped, 0xff
      // passes.
      for (const unsigned char byte : piece) {
        if (byte >= 0x80 && byte <= 0x9f) {
          toolkit::append_byte_escape(out, byte);
        } else {
          out += static_cast<char>(byte);
        }
      }
    } else {
      out += piece;
    }
  });
  return out;
}

// Streams are told apart by address, so std::clog gives false although it writes to standard
// error.
bool is_terminal(const std::ostream& stream) {
  if (&stream == &std::cout) return ::isatty(STDOUT_FILENO) == 1;
  if (&stream == &std::cerr) return ::isatty(STDERR_FILENO) == 1;
  return false;
}

}  // namespace suite
