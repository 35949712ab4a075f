// What a tree snapshot (tree_snapshot.h) sees change, how deep it looks,
// how it reads a file below by its name, and a sparse file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/file_io.h"
#include "robustness/frame/tree_snapshot.h"
#include "suite/home_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(TreeSnapshot, SeesWhatWasCreatedChangedAndRemovedButNotWhatIsLeftOut) {
  const suite::HomeDir root;
  const fs::path& r = root.path();
  fixtures::create_directories(r / "left-out");
  fixtures::write_whole_file(r / "changed", "a");
  fixtures::write_whole_file(r / "removed", "");
  const robustness::TreeSnapshot before = robustness::snapshot_tree(r, r / "left-out");
  fixtures::write_whole_file(r / "changed", "b");
  fs::remove(r / "removed");
  fixtures::create_directories(r / "created");
  fixtures::write_whole_file(r / "left-out" / "unseen", "");
  const auto changes = robustness::tree_changes(before, robustness::snapshot_tree(r, r / "left-out"),
                                                [](const robustness::TreeChange&) { return false; });
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].path, r / "changed");
  EXPECT_STREQ(changes[0].what(), "changed");
  EXPECT_EQ(changes[1].path, r / "created");
  EXPECT_STREQ(changes[1].what(), "created");
  EXPECT_EQ(changes[2].path, r / "removed");
  EXPECT_STREQ(changes[2].what(), "removed");
  const auto allowed = robustness::tree_changes(before, robustness::snapshot_tree(r, r / "left-out"),
                                                [](const robustness::TreeChange&) { return true; });
  EXPECT_TRUE(allowed.empty());
}

// A chain far deeper than the snapshot looks: it stops at its deepest level,
// so the tree's depth costs it neither descriptors nor memory.
TEST(TreeSnapshot, StopsAtItsDeepestLevel) {
  suite::HomeDir home;
  fs::path deepest = home.path();
  for (int level = 0; level < 3 * robustness::kDeepestLevel; ++level) deepest /= "d";
  fs::create_directories(deepest);
  const robustness::TreeSnapshot snapshot = robustness::snapshot_tree(home.path());
  ASSERT_EQ(snapshot.size(), static_cast<std::size_t>(robustness::kDeepestLevel) + 1);  // the root too
  fs::path last = home.path();
  for (int level = 0; level < robustness::kDeepestLevel; ++level) last /= "d";
  ASSERT_TRUE(snapshot.contains(last));
  EXPECT_EQ(snapshot.at(last).type, fs::file_type::directory);
}

// A file met below the root is read by its name in its directory, through a
// buffer no larger than it needs: whatever its size about the 64 KiB a read
// takes at most, it digests as when read by its whole path, and its last
// byte still counts.
TEST(TreeSnapshot, AFileBelowDigestsAsByItsPathWhateverItsSize) {
  const suite::HomeDir home;
  const fs::path file = home.path() / "d" / "e" / "file";
  fixtures::create_directories(file.parent_path());
  for (const std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 200000u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, 'a');
    fixtures::write_whole_file(file, bytes);
    const robustness::TreeSnapshot snapshot = robustness::snapshot_tree(home.path());
    const auto by_path = robustness::raw_content(file);
    ASSERT_TRUE(by_path);
    EXPECT_EQ(snapshot.at(file).digest, by_path->digest);
    if (size == 0) continue;
    bytes.back() = 'b';
    fixtures::write_whole_file(file, bytes);
    EXPECT_NE(robustness::snapshot_tree(home.path()).at(file).digest, by_path->digest);
  }
}

// A terabyte that holds no data is read in no time and no memory, and a
// byte written in its middle still changes its digest.
TEST(TreeSnapshot, ASparseFileIsReadOnlyWhereItHoldsData) {
  const suite::HomeDir home;
  const fs::path file = home.path() / "sparse";
  fixtures::write_whole_file(file, "");
  fs::resize_file(file, std::uintmax_t{1} << 40);
  const auto empty = robustness::raw_content(file);
  ASSERT_TRUE(empty);
  {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(std::streamoff{1} << 39);
    out << 'x';
  }
  const auto written = robustness::raw_content(file);
  ASSERT_TRUE(written);
  EXPECT_NE(empty->digest, written->digest);
  EXPECT_EQ(robustness::raw_content(file)->digest, written->digest);
}

}  // namespace
