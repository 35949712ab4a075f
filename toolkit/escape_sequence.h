#pragma once
// The two backslash escapes the suite's quoting and escaping share, and the
// one way each of them writes a byte of ASCII: its own escape, or a control
// as a code point.

#include <span>
#include <string>
#include <string_view>

namespace toolkit {

// Appends "\u{XX}": a code point, at least two lower-case hex digits.
void append_code_point_escape(std::string& out, unsigned code_point);

// Appends "\xNN": one byte as two lower-case hex digits.
void append_byte_escape(std::string& out, unsigned char byte);

// A character with an escape of its own ("\n", "&amp;").
struct NamedEscape {
  char character;
  std::string_view escape;
};

// Appends `byte` as its escape in `named` where it has one, else a C0
// control or DEL as "\u{XX}", else the byte itself.
void append_escaped(std::string& out, unsigned char byte, std::span<const NamedEscape> named);

}  // namespace toolkit
