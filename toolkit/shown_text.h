#pragma once
// How much of a long text a failure message shows: the first kShownBytes,
// then "… (N more bytes)". The tool's output streams are cut so
// (runner/shown_output.h), and so are the sentinels and block bodies that a
// check appends to its message, so a 50 MB sentinel never makes a 50 MB
// message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

inline constexpr std::size_t kShownBytes = 4096;

// "… (N more bytes)"
std::string more_bytes_note(std::uint64_t not_shown);

// How many of the first bytes of `text` are shown: all when it is at most
// kShownBytes long; else kShownBytes, less a UTF-8 sequence cut in two.
std::size_t shown_length(std::string_view text);

// The shown part of `text`, then more_bytes_note when there is more.
std::string shown_text(std::string_view text);

}  // namespace toolkit
