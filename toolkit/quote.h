#pragma once
// The quoted form of a text, used wherever a message shows a searched-for
// piece or a compared value: the text between double quotes, with each double
// quote, backslash and control character written as a backslash escape
// (\" \\ \n \r \t \0, other controls as \u{XX}). Everything else, non-ASCII
// UTF-8 included, is kept as it is.

#include <string>
#include <string_view>

namespace toolkit {

std::string quoted(std::string_view text);

// Appends one byte as quoted() writes it.
void append_quoted_byte(std::string& out, unsigned char c);

}  // namespace toolkit
