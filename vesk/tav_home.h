#pragma once
// Where the tool keeps its state: TAV_HOME when set and not empty, else
// $HOME/.tav. The sentinel, its lock and the perches (veskery/) live there.

#include <filesystem>
#include <optional>
#include <string>

namespace vesk {

inline constexpr const char* kDefaultHomeDirName = ".tav";

// Absent when neither TAV_HOME nor HOME gives a path.
std::optional<std::filesystem::path> resolve_tav_home(const std::optional<std::string>& tav_home,
                                                      const std::optional<std::string>& home);

// Creates the directory itself (not its parents, mode 0700) when missing.
// Throws std::system_error.
void ensure_tav_home(const std::filesystem::path& dir);

}  // namespace vesk
