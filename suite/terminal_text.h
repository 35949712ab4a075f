#pragma once
// Text from a tool on its way to a terminal. A tool's output reaches the
// report through failure messages, and raw escape sequences in it would be
// obeyed by the terminal: clear it, retitle the window, hide lines behind a
// carriage return. Written to a terminal, control characters are therefore
// shown escaped; written anywhere else the text stays as it is.

#include <iosfwd>
#include <string>
#include <string_view>

namespace suite {

// Every control character but line feed and tab escaped: C0 and DEL as
// "\u{1b}", C1 (U+0080 to U+009F) as "\u{9b}", and a byte from 0x80 to 0x9F
// outside any well-formed sequence as "\x9b" (some terminals obey it as C1).
// Everything else, ill-formed bytes included, passes unchanged.
std::string terminal_safe(std::string_view text);

// True when `stream` is this process's standard output or error and that is
// a terminal.
bool is_terminal(const std::ostream& stream);

}  // namespace suite
