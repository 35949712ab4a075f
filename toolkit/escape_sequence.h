#pragma once
// The two backslash escapes the suite's quoting and escaping share.

#include <string>

namespace toolkit {

// Appends "\u{XX}": a code point, at least two lower-case hex digits.
void append_code_point_escape(std::string& out, unsigned code_point);

// Appends "\xNN": one byte as two lower-case hex digits.
void append_byte_escape(std::string& out, unsigned char byte);

}  // namespace toolkit
