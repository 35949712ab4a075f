#pragma once
// The walk every escaping writer shares: text read one code point at a time
// as ICU's U8_NEXT reads it, each step handed on with the bytes it covered.

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace toolkit {

// Calls visit(c, piece) for each step: c is the code point and piece its
// bytes, or c is negative and piece one maximal ill-formed subsequence.
template <class Visit>
void for_each_code_point(std::string_view text, Visit&& visit) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    UChar32 c;
    U8_NEXT(bytes, at, text.size(), c);
    visit(c, text.substr(start, at - start));
  }
}

}  // namespace toolkit
