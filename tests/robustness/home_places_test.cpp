/*
 * Checks two path predicates on made-up paths, creating nothing on disk. The first tells whether a
 * path is another path or lies below it; the second whether a tree change concerns a regular file
 * placed directly in a home's veskery directory. Each TreeChange is built by hand from a path, the
 * state before and the state after, with null where the entry did not exist.
 */
#include "robustness/frame/home_places.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using robustness::EntryState;
using robustness::TreeChange;

TEST(IsWithin, ComparesThePathsAsWritten) {
  EXPECT_TRUE(robustness::is_within("/r/home/a", "/r/home"));
  EXPECT_TRUE(robustness::is_within("/r/home/a/b", "/r/home"));
  EXPECT_TRUE(robustness::is_within("/r/home", "/r/home"));
  EXPECT_TRUE(robustness::is_within("/r/home/", "/r/home"));
  // A bare string prefix is not enough: "/r/homer" begins with "/r/home" but is its sibling.
  EXPECT_FALSE(robustness::is_within("/r/homer", "/r/home"));
  EXPECT_FALSE(robustness::is_within("/r", "/r/home"));
}

// The frame asks it of a file just made, the own-files check also of one
// removed, which counts as what it was.
TEST(IsFileBesidePerches, IsARegularFileDirectlyInVeskeryAsItIsOrWas) {
  const fs::path home = "/r/home";
  EntryState file;
  file.type = fs::file_type::regular;
  EntryState directory;
  directory.type = fs::file_type::directory;
  EXPECT_TRUE(robustness::is_file_beside_perches(TreeChange{home / "veskery" / ".lock", nullptr, &file}, home));
  EXPECT_TRUE(robustness::is_file_beside_perches(TreeChange{home / "veskery" / ".lock", &file, nullptr}, home));
  EXPECT_FALSE(robustness::is_file_beside_perches(TreeChange{home / "veskery" / "p", nullptr, &directory}, home));
  // When both states are present the later one decides, so a file replaced by a directory does not
  // count.
  EXPECT_FALSE(robustness::is_file_beside_perches(TreeChange{home / "veskery" / "p", &file, &directory}, home));
  EXPECT_FALSE(robustness::is_file_beside_perches(TreeChange{home / "veskery" / "p" / "x", nullptr, &file}, home));
  EXPECT_FALSE(robustness::is_file_beside_perches(TreeChange{home / ".lock", nullptr, &file}, home));
}

}  // namespace
