#pragma once
// Many perches at once. All but one belong to other sessions; the one whose
// descriptor matches the suite's payload is chosen after the fact as the
// entry that readdir gives last, whatever order the file system keeps
// (ext4 hashes names, tmpfs gives newest first).

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Creates `count` perches (count >= 1) and makes the last one in directory
// order the session's own, with make_perch. Gives its id.
std::string make_perch_farm(const std::filesystem::path& home, std::size_t count);

// The entries of a directory in readdir order, without "." and "..".
std::vector<std::string> directory_order(const std::filesystem::path& directory);

}  // namespace bench
