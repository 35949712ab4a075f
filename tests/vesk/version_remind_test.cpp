// Black-box tests of `vesk version-remind` and the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vesk/sentinel.h"
#include "vesk/version.h"
#include "tests/vesk/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk_test;

TEST(VeskVersionRemind, RecordsAnyValidVersionInCompactForm) {
  for (const std::string_view version : {"1.10.9", "0.0.1", "2.0.0-rc.1+build.7"}) {
    Scratch scratch;
    write_sentinel(scratch.home(), "1.10.10");
    Invocation call = version_remind(scratch.home(), version);
    call.set("TAV_OVERRIDE_PKG_VERSION", "1.10.10");
    const Outcome outcome = run(call, scratch.io());
    EXPECT_TRUE(outcome.exited_with(0)) << outcome.describe();
    EXPECT_EQ(read_file(sentinel_path(scratch.home())), "{\"version\":\"" + std::string(version) + "\"}");
  }
}

// The longest version a sentinel can hold, and one byte more.
std::string long_version(std::size_t size) { return "1.0.0-" + std::string(size - 6, 'a'); }

TEST(VeskVersionRemind, InvalidVersionExitsOneAndWritesNothing) {
  const std::string too_long = long_version(vesk::kMaxRecordedVersionSize + 1);
  const struct {
    std::string_view arg, shown;  // shown: how stderr must render it
  } cases[] = {
      {"not-a-version", R"("not-a-version")"},
      {"01.2.3", R"("01.2.3")"},
      {"1.2.3\n", R"("1.2.3\n")"},
      {"$(echo pwned)", R"j("$(echo pwned)")j"},
      {"1.2.3-\x1b[31m", R"("1.2.3-\x1b[31m")"},
      {too_long, R"("1.0.0-aaaaaaaa)"},  // valid, but no sentinel could hold it
  };
  for (const auto& c : cases) {
    for (const bool with_sentinel : {false, true}) {
      Scratch scratch;
      if (with_sentinel) write_sentinel(scratch.home(), "1.10.10");
      const auto before = tree_snapshot(scratch.home());
      const Outcome outcome = run(version_remind(scratch.home(), c.arg), scratch.io());
      EXPECT_TRUE(outcome.exited_with(1)) << outcome.describe();
      EXPECT_NE(outcome.err.find("semver"), std::string::npos) << outcome.err;
      EXPECT_NE(outcome.err.find(c.shown), std::string::npos) << outcome.err;
      EXPECT_EQ(tree_snapshot(scratch.home()), before) << c.arg;
    }
  }
}

// What version-remind records, the next hook reads back: the longest
// version it takes is the old version of the notice that follows.
TEST(VeskVersionRemind, LongestRecordedVersionIsReadBackByTheHook) {
  Scratch scratch;
  const std::string longest = long_version(vesk::kMaxRecordedVersionSize);
  const Outcome outcome = run(version_remind(scratch.home(), longest), scratch.io());
  ASSERT_TRUE(outcome.exited_with(0)) << outcome.describe();
  make_perch(scratch.home(), "test-vesk");
  ASSERT_TRUE(run(hook_idle(scratch.home()), scratch.io(), "hook").exited_with(0));
  const auto bodies = version_change_bodies(scratch.home(), "test-vesk");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("<old>" + longest + "</old>"), std::string::npos);
}

TEST(VeskVersionRemind, MissingArgumentIsAUsageError) {
  Scratch scratch;
  const Outcome outcome = run(version_remind(scratch.home(), std::nullopt), scratch.io());
  EXPECT_FALSE(outcome.exited_with(0)) << outcome.describe();
  EXPECT_NE(outcome.err, "");
  EXPECT_TRUE(fs::is_empty(scratch.home()));
}

TEST(VeskVersionRemind, UnwritableHomeIsReported) {
  Scratch scratch;
  write_file(scratch.home() / "file", "");
  const Outcome outcome = run(version_remind(scratch.home() / "file" / "tav", "1.10.9"), scratch.io());
  EXPECT_TRUE(outcome.exited_with(2)) << outcome.describe();
  EXPECT_NE(outcome.err, "");
}

TEST(VeskCommandLine, VersionFlagPrintsTheBuiltInVersion) {
  Scratch scratch;
  Invocation call;
  call.args = {"--version"};
  const Outcome outcome = run(call, scratch.io());
  EXPECT_TRUE(outcome.exited_with(0)) << outcome.describe();
  EXPECT_EQ(outcome.out, std::string(vesk::kBuiltinVersion) + "\n");
}

}  // namespace
