/*
 * Formats problem text and sends it to standard error without letting a failure escape to the
 * caller.
 */
#include "vesk/diagnostics.h"

#include <unistd.h>

#include <cstdio>

#include "vesk/posix_io.h"
#include "vesk/write_signals.h"

namespace vesk {

void report_problem(std::string_view command, std::string_view message) noexcept {
  // Building the line may throw on allocation, which would terminate the process if it left this
  // noexcept function.
  try {
    std::string line = "vesk ";
    line += command;
    line += ": ";
    line += message;
    for (char& c : line) {
      if (c == '\n' || c == '\r') c = ' ';  // one line, whatever the message holds
    }
    line += '\n';
    ignore_write_signals();
    (void)write_all(STDERR_FILENO, line);
  } catch (...) {
  }
}

std::string display_escaped(std::string_view text, std::size_t max_bytes) {
  const bool cut = text.size() > max_bytes;
  // The limit counts input bytes before escaping, so 200 bytes can grow to 800 between the quotes.
  if (cut) text = text.substr(0, max_bytes);
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex digits: 0xC3
  // becomes \xc3.
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += cut ? "\"..." : "\"";
  return out;
}

}  // namespace vesk
