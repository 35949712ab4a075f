#pragma once
// The part of a tool's output that a failure message shows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/shown_text.h"

namespace runner {

// How many bytes of an output a failure message shows at most.
inline constexpr std::size_t kShownBytes = toolkit::kShownBytes;

// The first kShownBytes of `bytes`, cut at a character boundary and decoded.
// When the output held more (`total_bytes` counts all of it, kept or not),
// "… (N more bytes)" follows at once, N being the bytes not shown.
std::string shown_output(std::string_view bytes, std::uint64_t total_bytes);

}  // namespace runner
