/*
 * Walks the input one code point at a time and puts a double-quoted, readable form together:
 * well-formed text from U+00A0 up is copied unchanged, the rest is escaped or left to
 * append_quoted_byte.
 */
#include "suite/quote_bytes.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

#include "suite/quote.h"

namespace suite {

namespace {

void append_hex(std::string& out, const char* format, unsigned value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

}  // namespace

std::string quoted_bytes(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t start = at;
    UChar32 c;
    // Moves `at` past what it read and makes c negative for ill-formed input, hence the saved
    // start.
    U8_NEXT(data, at, length, c);
    if (c < 0) {
      // Ill-formed: each byte of the maximal ill-formed subsequence on its own.
      for (std::int32_t i = start; i < at; ++i) append_hex(out, "\\x%02x", data[i]);
    } else if (c < 0x80) {
      append_quoted_byte(out, static_cast<unsigned char>(c));
    } else if (c < 0xa0) {
      append_hex(out, "\\u{%02x}", static_cast<unsigned>(c));
    } else {
      out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
  }
  out += '"';
  return out;
}

}  // namespace suite
