#pragma once
// Replaces a whole file so that it changes only when the new content was
// written in full: the bytes go to a fresh temporary file beside it, are
// flushed, and the temporary is renamed over the target. The target keeps
// its permission bits (a new one gets 0644). On any failure the target is
// untouched, the temporary is removed, and std::system_error names the path.

#include <filesystem>
#include <string_view>

namespace vesk {

void replace_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace vesk
