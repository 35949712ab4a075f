/*
 * Puts a text between double quotes, sending each byte through the shared escaper with one table
 * of backslash forms.
 */
#include "toolkit/quote.h"

#include "toolkit/escape_sequence.h"

namespace toolkit {

namespace {

constexpr NamedEscape kBackslashEscapes[] = {
    {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}, {'\0', "\\0"},
};

}  // namespace

void append_quoted_byte(std::string& out, unsigned char c) { append_escaped(out, c, kBackslashEscapes); }

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (unsigned char c : text) append_quoted_byte(out, c);
  out += '"';
  return out;
}

}  // namespace toolkit
