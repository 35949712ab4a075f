#pragma once
// Decoding of captured output, shared by every check.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace runner {

// UTF-8 with each maximal ill-formed subsequence replaced by one U+FFFD.
std::string decode_utf8(std::string_view bytes);

// True when bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// True when bytes are well-formed UTF-8 of White_Space characters only (or
// empty): what decoding and trimming would leave empty.
bool is_white_space_only(std::string_view bytes);

// The length of bytes without a trailing sequence that is well-formed so far
// but unfinished (at most three bytes). Bytes cut there decode in two parts
// exactly as they do in one, so a cut never makes a U+FFFD of its own.
std::size_t complete_prefix_length(std::string_view bytes);

// Removes leading and trailing characters with the Unicode White_Space
// property. Input must be valid UTF-8 (decode first).
std::string_view trim_white_space(std::string_view text);

// A path as messages show it: its bytes decoded as above, so a name that is
// not UTF-8 shows U+FFFD where its ill-formed bytes were.
std::string display_form(const std::filesystem::path& path);

// Full Unicode lower-casing (root locale).
std::string to_lower_full(std::string_view text);

// Lower-cases ASCII A to Z only; everything else unchanged.
std::string to_lower_ascii(std::string_view text);

}  // namespace runner
