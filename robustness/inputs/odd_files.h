#pragma once
// Fixture writers for what stands where a file is expected but is none:
// a FIFO, a symbolic link. Both end the case with the system's error.

#include <filesystem>

namespace robustness {

void make_fifo(const std::filesystem::path& path);
// `link` pointing at `target` (relative targets resolve from the link's directory).
void make_symlink(const std::filesystem::path& target, const std::filesystem::path& link);

}  // namespace robustness
