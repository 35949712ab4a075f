#pragma once
// Writes a whole file so that readers see either the old file or the new one
// complete: the bytes go to a fresh temporary file beside it, which is then
// renamed over the target. Throws toolkit::Failure with the system's error.

#include <filesystem>
#include <string_view>

namespace suite {

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace suite
