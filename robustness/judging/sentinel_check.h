#pragma once
// Reading a sentinel back the way the robustness cases judge it.

#include <filesystem>
#include <optional>
#include <string>

namespace robustness {

// The file's bytes, or absent when there is no file that can be read.
std::optional<std::string> sentinel_bytes(const std::filesystem::path& home);

// The version a whole sentinel holds: the file is one complete JSON object,
// with nothing after it but white space, and its member "version" is a
// string. Absent for anything else: no file, a torn write, trailing text.
std::optional<std::string> whole_sentinel_version(const std::filesystem::path& home);
// The same of a sentinel's bytes as they were read.
std::optional<std::string> whole_sentinel_version(const std::optional<std::string>& bytes);

// The sentinel as a message shows it: its text, or "no sentinel".
std::string sentinel_shown(const std::filesystem::path& home);
std::string sentinel_shown(const std::optional<std::string>& bytes);

}  // namespace robustness
