#pragma once
// What the vesk tests look at in a home after a run, beside the suite's own
// readers (fixtures/, tool/spool.h): where the sentinel and a spool lie, and
// snapshots that show whether a run touched anything.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "suite/home_dir.h"

namespace vesk_test {

// A home of the vesk tests' own, <tmp>/vesk-test-XXXXXX, removed with all
// that is in it.
class Home : public suite::HomeDir {
 public:
  Home() : HomeDir("vesk-test") {}
};

std::filesystem::path sentinel_path(const std::filesystem::path& home);
// HOME/veskery/<id>/spool.db
std::filesystem::path spool_path(const std::filesystem::path& home, std::string_view id);

// Every path under home, relative, with inode, size and mtime: a run that
// changes nothing, not even by rewriting a file with the same bytes, leaves
// it equal.
std::vector<std::string> tree_snapshot(const std::filesystem::path& home);

// The names of the entries directly in dir, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);

}  // namespace vesk_test
