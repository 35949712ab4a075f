#pragma once
// Many perches at once. All but one belong to other sessions; the one whose
// descriptor matches the suite's payload comes last both in directory order
// (what readdir gives: ext4 orders by a seeded name hash, so that order is
// found out, not chosen) and in name order (for a tool that sorts the
// listing), so that a tool that scans for it reads every other one first.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct PerchFarm {
  std::string self_perch;
  bool last_in_directory_order = false;  // false only where no candidate got there
  std::size_t candidates_tried = 0;
};

// Creates `count` perches (count >= 1), the session's own last.
PerchFarm make_perch_farm(const std::filesystem::path& home, std::size_t count);

// The entries of a directory in readdir order, without "." and "..".
std::vector<std::string> directory_order(const std::filesystem::path& directory);

}  // namespace bench
