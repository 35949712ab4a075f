/*
 * Walks the input by code point and picks the written form by range, with a negative code point
 * standing for ill-formed input.
 */
#include "toolkit/quote_bytes.h"

#include "toolkit/code_points.h"
#include "toolkit/escape_sequence.h"
#include "toolkit/quote.h"

namespace toolkit {

std::string quoted_bytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for_each_code_point(bytes, [&out](UChar32 c, std::string_view piece) {
    if (c < 0) {
      // Ill-formed: each byte of the maximal ill-formed subsequence on its own.
      for (const unsigned char byte : piece) append_byte_escape(out, byte);
    } else if (c < 0x80) {
      append_quoted_byte(out, static_cast<unsigned char>(c));
    } else if (c < 0xa0) {
      // A C1 control is two bytes in the input, such as C2 85, but becomes one escape for 0x85.
      append_code_point_escape(out, static_cast<unsigned>(c));
    } else {
      out += piece;
    }
  });
  out += '"';
  return out;
}

}  // namespace toolkit
