#pragma once
// Problems reach the user as one line on standard error, never stdout: the
// host reads a Stop hook's stdout.

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// Writes "vesk " + command + ": " + message + "\n" in one write, line
// breaks in the message turned into blanks. Errors are ignored: there is
// nowhere left to report them.
void report_problem(std::string_view command, std::string_view message) noexcept;

// Paths are shown whole up to this: their tail names what went wrong.
inline constexpr std::size_t kShownPathLimit = 4096;

// The text in double quotes with quotes, backslashes, control bytes and
// non-ASCII bytes escaped, so hidden characters show; cut after max_bytes.
std::string display_escaped(std::string_view text, std::size_t max_bytes = 200);

}  // namespace vesk
