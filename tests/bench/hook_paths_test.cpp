#include "bench/hook_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "bench/bench_home.h"

namespace {

namespace fs = std::filesystem;

// The report pairs a tool figure with its limit and its goal by the path's
// name, and the build makes bench_<stem> of bench/<stem>.c for *_limit.c.
TEST(HookPaths, NamesAreUniqueAndEachLimitIsBuiltFromASourceOfItsOwnName) {
  std::set<std::string_view> names;
  for (const bench::HookPath& path : bench::hook_paths()) {
    EXPECT_TRUE(names.insert(path.name).second) << "two paths named " << path.name;
    ASSERT_TRUE(path.limit.starts_with("bench_") && path.limit.ends_with("_limit")) << path.limit;
    const fs::path source = fs::path(VC_SOURCE_DIR) / "bench" / (std::string(path.limit.substr(6)) + ".c");
    EXPECT_TRUE(fs::exists(source)) << path.name << ": no " << source;
  }
}

// What the bench checks once before it times anything: each path's set-up
// leads vesk, and the path's limit program, down the path its check expects.
TEST(HookPaths, EachSetUpLeadsVeskAndItsLimitDownThePathItsCheckExpects) {
  const bench::BenchHome home(3);
  for (const bench::HookPath& path : bench::hook_paths()) {
    EXPECT_EQ(home.validate(path), "") << path.name << ", vesk";
    EXPECT_EQ(home.validate(path, home.hook_idle_as(fs::path(VC_TEST_BIN_DIR) / path.limit)), "")
        << path.name << ", " << path.limit;
  }
}

// A check that passed anything would pass a set-up that misses its path:
// each path's check refuses what vesk does after some other path's set-up.
TEST(HookPaths, EachCheckRefusesVeskOnAnotherPathsSetUp) {
  const bench::BenchHome home(1);
  for (const bench::HookPath& path : bench::hook_paths()) {
    bool refused = false;
    for (const bench::HookPath& other : bench::hook_paths()) {
      if (&other == &path) continue;
      bench::HookPath mixed = path;
      mixed.set_up = other.set_up;
      refused = refused || !home.validate(mixed).empty();
    }
    EXPECT_TRUE(refused) << path.name << ": its check passed vesk after every other path's set-up";
  }
}

}  // namespace
