/*
 * Checks how single bytes and code points are turned into printable escapes: a caller's table of
 * named escapes comes first, then control characters become code point escapes, and other bytes
 * pass unchanged.
 */
#include "toolkit/escape_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string escaped(std::string_view bytes) {
  constexpr toolkit::NamedEscape kNamed[] = {{'\n', "\\n"}, {'&', "&amp;"}, {'\0', "\\0"}};
  std::string out;
  // The cast keeps bytes from 0x80 up positive where char is signed.
  for (const char c : bytes) toolkit::append_escaped(out, static_cast<unsigned char>(c), kNamed);
  return out;
}

TEST(EscapeSequence, ANamedEscapeWinsThenControlsAreCodePointsAndTheRestIsKept) {
  EXPECT_EQ(escaped("a&b\n"), "a&amp;b\\n");
  // The explicit length keeps the leading NUL from ending the string at once.
  EXPECT_EQ(escaped(std::string("\0\x01\x1f", 3)), "\\0\\u{01}\\u{1f}");
  EXPECT_EQ(escaped("\x7f \x80\xff~"), "\\u{7f} \x80\xff~");  // bytes above ASCII are the caller's
}

TEST(EscapeSequence, CodePointsAndBytesInLowerCaseHexOfAtLeastTwoDigits) {
  std::string out;
  toolkit::append_code_point_escape(out, 0x1b);
  toolkit::append_code_point_escape(out, 0x10ffff);
  toolkit::append_byte_escape(out, 0x9b);
  toolkit::append_byte_escape(out, 0x05);
  EXPECT_EQ(out, "\\u{1b}\\u{10ffff}\\x9b\\x05");
}

}  // namespace
