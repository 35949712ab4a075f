/*
 * Walks byte strings one code point at a time with ICU's UTF-8 macros to repair, test, cut or trim
 * them, and lower-cases text. Ill-formed input comes back from the macro as a negative code point,
 * which the tests and the trimming count as not white space, whereas decoding writes U+FFFD for
 * it. Nothing is kept between calls, but text has to be decoded before it is trimmed.
 */
#include "runner/decode.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>

namespace runner {

namespace {

const std::uint8_t* bytes_of(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

void append_utf8(std::string& out, UChar32 c) {
  std::uint8_t buffer[U8_MAX_LENGTH];
  std::size_t length = 0;
  // The macro checks neither the code point nor the space left, so c must be a valid code point;
  // the buffer holds the longest encoding.
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(reinterpret_cast<const char*>(buffer), length);
}

// Start of the code point that ends at `end`, found by stepping back over
// trail bytes; the caller decodes forward from there.
std::size_t last_code_point_start(std::string_view text, std::size_t begin, std::size_t end) {
  std::size_t start = end - 1;
  while (start > begin && end - start < U8_MAX_LENGTH && U8_IS_TRAIL(static_cast<std::uint8_t>(text[start]))) --start;
  return start;
}

}  // namespace

std::string decode_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  const std::uint8_t* s = bytes_of(bytes);
  std::string out;
  // Only a first guess: a lone bad byte grows to the three bytes of U+FFFD, so the string may
  // still have to grow.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, bytes.size(), c);
    append_utf8(out, c);
  }
  return out;
}

std::string display_form(const std::filesystem::path& path) { return decode_utf8(path.native()); }

bool is_valid_utf8(std::string_view bytes) {
  const std::uint8_t* s = bytes_of(bytes);
  for (std::size_t i = 0; i < bytes.size();) {
    UChar32 c;
    U8_NEXT(s, i, bytes.size(), c);
    if (c < 0) return false;
  }
  return true;
}

bool is_white_space_only(std::string_view bytes) {
  const std::uint8_t* s = bytes_of(bytes);
  for (std::size_t i = 0; i < bytes.size();) {
    UChar32 c;
    U8_NEXT(s, i, bytes.size(), c);
    if (c < 0 || !u_isUWhiteSpace(c)) return false;
  }
  return true;
}

// Looks back at most three bytes for the last byte that is not a trail byte. For "a" E2 82, E2 is
// found at back 2 and wants two trail bytes; decoding runs out at the end, so 1 is returned. With
// ED A0 decoding stops before the end, as A0 cannot follow ED, so the whole size is returned.
std::size_t complete_prefix_length(std::string_view bytes) {
  const std::uint8_t* s = bytes_of(bytes);
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back < U8_MAX_LENGTH && back <= size; ++back) {
    const std::size_t start = size - back;
    if (U8_IS_TRAIL(s[start])) continue;
    // ASCII, a byte that starts nothing, or a lead whose trail bytes all fit.
    if (!U8_IS_LEAD(s[start]) || back > static_cast<std::size_t>(U8_COUNT_TRAIL_BYTES(s[start]))) return size;
    std::size_t next = start;
    UChar32 c;
    U8_NEXT(s, next, size, c);
    return next == size ? start : size;  // every byte after the lead fits it: unfinished
  }
  return size;
}

std::string_view trim_white_space(std::string_view text) {
  const std::uint8_t* s = bytes_of(text);
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, text.size(), c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = last_code_point_start(text, begin, end);
    std::size_t next = start;
    UChar32 c;
    U8_NEXT(s, next, end, c);
    // Decoding must end exactly at `end`; otherwise the tail is not one whole code point, and it
    // is kept.
    if (c < 0 || next != end || !u_isUWhiteSpace(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string to_lower_full(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale keeps the result independent of the machine's language settings, under which
  // "I" could lower-case differently.
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte characters lie outside A to Z, so UTF-8 text stays intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace runner
