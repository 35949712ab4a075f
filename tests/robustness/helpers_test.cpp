// The robustness suite's own helpers, where a fault would make a case pass
// a broken tool: the step count read from a block, what counts as a whole
// sentinel, what a tree snapshot sees change, and the soak variables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "fixtures/file_io.h"
#include "fixtures/sentinel.h"
#include "robustness/judging/sentinel_check.h"
#include "robustness/run/soak.h"
#include "robustness/judging/step_count.h"
#include "robustness/frame/path_set.h"
#include "robustness/frame/tree_snapshot.h"
#include "toolkit/failure.h"
#include "suite/home_dir.h"
#include "toolkit/env_guard.h"

namespace {

namespace fs = std::filesystem;

// The first element decides: 12 followed by 1 gives 12. An empty element, a leading space, a
// trailing letter or a missing end tag gives no count at all, so a malformed block cannot pass for
// a number.
TEST(StepCount, OnlyAWholeNumberInTheElementCounts) {
  const struct {
    const char* body;
    std::optional<long long> count;
  } cases[] = {
      {"<a><step_count>5</step_count></a>", 5},
      {"<step_count>12</step_count><step_count>1</step_count>", 12},
      {"<step_count></step_count>", std::nullopt},
      {"<step_count>1x</step_count>", std::nullopt},
      {"<step_count> 1</step_count>", std::nullopt},
      {"<step_count>1", std::nullopt},
      {"no element", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(robustness::step_count_in(c.body), c.count) << c.body;
}

// Other members and a final newline are accepted. Text after the object, an object cut short, a
// version that is a number, an array and an empty file all give no version.
TEST(WholeSentinel, IsOneCompleteObjectWithAStringVersion) {
  const suite::HomeDir home;
  const struct {
    const char* text;
    std::optional<std::string> version;
  } cases[] = {
      {R"({"version":"1.10.9"})", "1.10.9"},
      {"{\"seen_at\":\"x\",\"version\":\"1.10.10\",\"by\":\"vesk\"}\n", "1.10.10"},
      {R"({"version":"1.10.9"}garbage)", std::nullopt},
      {R"({"version":"1.10)", std::nullopt},
      {R"({"version":1})", std::nullopt},
      {R"(["1.10.9"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // Each text replaces the one before it in the same file, so the cases share one home.
    fixtures::write_sentinel_raw(home.path(), c.text);
    EXPECT_EQ(robustness::whole_sentinel_version(home.path()), c.version) << c.text;
  }
  // A missing file gives no version either, just like a broken one. The text from sentinel_shown
  // is what tells this case apart.
  fs::remove(home.path() / fixtures::kSentinelName);
  EXPECT_EQ(robustness::whole_sentinel_version(home.path()), std::nullopt);
  EXPECT_EQ(robustness::sentinel_shown(home.path()), "no sentinel");
}

// The changes come back in path order. The root gained and lost entries, yet it is not listed as
// changed itself, which the exact count of 3 checks.
TEST(TreeSnapshot, SeesWhatWasCreatedChangedAndRemovedButNotWhatIsLeftOut) {
  const suite::HomeDir root;
  const fs::path& r = root.path();
  fixtures::create_directories(r / "left-out");
  fixtures::write_whole_file(r / "changed", "a");
  fixtures::write_whole_file(r / "removed", "");
  // The left-out path has to be passed to both snapshots. Left out of only one, it would look
  // created or removed.
  const robustness::TreeSnapshot before = robustness::snapshot_tree(r, r / "left-out");
  fixtures::write_whole_file(r / "changed", "b");
  fs::remove(r / "removed");
  fixtures::create_directories(r / "created");
  fixtures::write_whole_file(r / "left-out" / "unseen", "");
  // The predicate says which changes are allowed, and those are dropped: false keeps all three,
  // and true further down keeps none.
  const auto changes = robustness::tree_changes(before, robustness::snapshot_tree(r, r / "left-out"),
                                                [](const robustness::TreeChange&) { return false; });
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].path, r / "changed");
  EXPECT_STREQ(changes[0].what, "changed");
  EXPECT_EQ(changes[1].path, r / "created");
  EXPECT_STREQ(changes[1].what, "created");
  EXPECT_EQ(changes[2].path, r / "removed");
  EXPECT_STREQ(changes[2].what, "removed");
  const auto allowed = robustness::tree_changes(before, robustness::snapshot_tree(r, r / "left-out"),
                                                [](const robustness::TreeChange&) { return true; });
  EXPECT_TRUE(allowed.empty());
}

// A chain far deeper than the snapshot looks: it stops at its deepest level,
// so the tree's depth costs it neither descriptors nor memory.
TEST(TreeSnapshot, StopsAtItsDeepestLevel) {
  // The chain is three times the limit, so stopping at the limit differs clearly from reaching the
  // end. The snapshot must hold one entry a level plus the root, and the directory at the last
  // level is still recorded, only not entered.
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

// Unset variables give the defaults, while an empty one is an error. The values 0 and 1001 lie
// just outside the range from 1 to 1000.
TEST(Soak, DefaultsAndOnlyWholeNumbersInRange) {
  {
    toolkit::EnvGuard soak(robustness::kSoakVariable, std::nullopt);
    toolkit::EnvGuard seed(robustness::kSeedVariable, std::nullopt);
    EXPECT_EQ(robustness::soak_factor(), 1u);
    EXPECT_EQ(robustness::robustness_seed(), robustness::kDefaultSeed);
  }
  {
    toolkit::EnvGuard soak(robustness::kSoakVariable, "10");
    toolkit::EnvGuard seed(robustness::kSeedVariable, "7");
    EXPECT_EQ(robustness::soak_factor(), 10u);
    EXPECT_EQ(robustness::robustness_seed(), 7u);
  }
  for (const char* bad : {"0", "1001", "", "2x", "-1"}) {
    toolkit::EnvGuard soak(robustness::kSoakVariable, bad);
    try {
      robustness::soak_factor();
      // Reached only when the bad value was taken without an exception.
      ADD_FAILURE() << "accepted " << bad;
    } catch (const toolkit::Failure& failure) {
      EXPECT_NE(failure.text().find("VESK_ROBUSTNESS_SOAK must be a whole number from 1 to 1000; got: "),
                std::string::npos)
          << failure.text();
    }
  }
}

}  // namespace

// A terabyte that holds no data is read in no time and no memory, and a
// byte written in its middle still changes its digest.
TEST(TreeSnapshot, ASparseFileIsReadOnlyWhereItHoldsData) {
  const suite::HomeDir home;
  const fs::path file = home.path() / "sparse";
  fixtures::write_whole_file(file, "");
  // Extends the file to 2^40 bytes without writing any, which leaves a hole on file systems that
  // support sparse files.
  fs::resize_file(file, std::uintmax_t{1} << 40);
  const auto empty = robustness::raw_content(file);
  ASSERT_TRUE(empty);
  {
    // Opening for both input and output keeps the file, whereas output alone would cut it to
    // nothing. The inner scope closes the stream, so the byte is written out before the next read.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    // Offset 2^39 is half of 2^40, far from both ends, so reading only the start or the end would
    // miss the byte.
    out.seekp(std::streamoff{1} << 39);
    out << 'x';
  }
  const auto written = robustness::raw_content(file);
  ASSERT_TRUE(written);
  EXPECT_NE(empty->digest, written->digest);
  EXPECT_EQ(robustness::raw_content(file)->digest, written->digest);
}

// Paths are ordered by component, so a/c comes before a-b; as plain strings a-b would be first,
// because '-' sorts before '/'. Five inserts with a/c twice leave 4 paths, and merging the set
// that holds c makes 5.
TEST(PathSet, KeepsEachPathOnceInPathOrder) {
  robustness::PathSet set;
  for (const char* path : {"b", "a/c", "a-b", "a", "a/c"}) set.insert(path);
  EXPECT_EQ(set.paths(), (std::vector<fs::path>{"a", "a/c", "a-b", "b"}));
  EXPECT_TRUE(set.contains("a-b"));
  EXPECT_FALSE(set.contains("a/b"));
  robustness::PathSet more;
  more.insert("c");
  set.insert(more);
  EXPECT_TRUE(set.contains("c"));
  EXPECT_EQ(set.size(), 5u);
}
