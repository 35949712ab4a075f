// Black-box tests of `vesk version-remind` and the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vesk/sentinel.h"
#include "vesk/version.h"
#include "fixtures/file_io.h"
#include "fixtures/perch.h"
#include "fixtures/sentinel.h"
#include "tool/spool.h"
#include "runner/tool_command.h"
#include "tool/commands.h"
#include "runner/tool_output.h"
#include "tests/vesk/home_state.h"
#include "tests/vesk/runs.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk_test;

TEST(VeskVersionRemind, RecordsAnyValidVersionInCompactForm) {
  for (const std::string_view version : {"1.10.9", "0.0.1", "2.0.0-rc.1+build.7"}) {
    vesk_test::Home scratch;
    fixtures::write_sentinel(scratch.path(), "1.10.10");
    runner::ToolCommand call = version_remind(scratch.path(), version);
    call.env("TAV_OVERRIDE_PKG_VERSION", "1.10.10");
    const runner::ToolOutput outcome = run(call);
    EXPECT_TRUE(exited_with(outcome, 0)) << describe(outcome);
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(scratch.path())), "{\"version\":\"" + std::string(version) + "\"}");
  }
}

// A valid version of `size` bytes.
std::string long_version(std::size_t size) { return "1.0.0-" + std::string(size - 6, 'a'); }

// The longest version our README says version-remind records: what a
// sentinel read up to 64 KiB can hold.
constexpr std::size_t kLongestVersion = 65522;

TEST(VeskVersionRemind, InvalidVersionExitsOneAndWritesNothing) {
  const std::string too_long = long_version(kLongestVersion + 1);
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
      vesk_test::Home scratch;
      if (with_sentinel) fixtures::write_sentinel(scratch.path(), "1.10.10");
      const auto before = tree_snapshot(scratch.path());
      const runner::ToolOutput outcome = run(version_remind(scratch.path(), c.arg));
      EXPECT_TRUE(exited_with(outcome, 1)) << describe(outcome);
      EXPECT_NE(outcome.stderr_bytes.find("semver"), std::string::npos) << outcome.stderr_bytes;
      EXPECT_NE(outcome.stderr_bytes.find(c.shown), std::string::npos) << outcome.stderr_bytes;
      EXPECT_EQ(tree_snapshot(scratch.path()), before) << c.arg;
    }
  }
}

// What version-remind records, the next hook reads back: the longest
// version it takes is the old version of the notice that follows.
TEST(VeskVersionRemind, LongestRecordedVersionIsReadBackByTheHook) {
  vesk_test::Home scratch;
  const std::string longest = long_version(kLongestVersion);
  const runner::ToolOutput outcome = run(version_remind(scratch.path(), longest));
  ASSERT_TRUE(exited_with(outcome, 0)) << describe(outcome);
  fixtures::make_perch(scratch.path(), "test-vesk");
  ASSERT_TRUE(exited_with(run(hook_idle(scratch.path())), 0));
  ASSERT_EQ(tool::count_version_change_rows(scratch.path(), "test-vesk"), 1);
  const std::string body = tool::spool_version_change_body(scratch.path(), "test-vesk").value_or("");
  EXPECT_NE(body.find("<old>" + longest + "</old>"), std::string::npos);
}

// A home not made yet is made, one level deep and the owner's alone (mode
// 0700), as the hook's first install makes it: TAV_HOME itself, or the
// default $HOME/.tav.
TEST(VeskVersionRemind, RecordsIntoAHomeNotMadeYet) {
  for (const bool default_home : {false, true}) {
    SCOPED_TRACE(default_home ? "TAV_HOME unset" : "TAV_HOME not made yet");
    vesk_test::Home scratch;
    const fs::path home = scratch.path() / (default_home ? ".tav" : "not-made-yet");
    runner::ToolCommand call = version_remind(home, "1.10.9");
    if (default_home) call.env_remove("TAV_HOME").env("HOME", scratch.path());
    const runner::ToolOutput outcome = run(call);
    EXPECT_TRUE(exited_with(outcome, 0)) << describe(outcome);
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(home)), R"({"version":"1.10.9"})");
    EXPECT_EQ(fs::status(home).permissions(), fs::perms::owner_all);
  }
}

TEST(VeskVersionRemind, MissingArgumentIsAUsageError) {
  vesk_test::Home scratch;
  const runner::ToolOutput outcome = run(version_remind(scratch.path(), std::nullopt));
  EXPECT_FALSE(exited_with(outcome, 0)) << describe(outcome);
  EXPECT_NE(outcome.stderr_bytes, "");
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(VeskVersionRemind, UnwritableHomeIsReported) {
  vesk_test::Home scratch;
  fixtures::write_whole_file(scratch.path() / "file", "");
  const runner::ToolOutput outcome = run(version_remind(scratch.path() / "file" / "tav", "1.10.9"));
  EXPECT_TRUE(exited_with(outcome, 2)) << describe(outcome);
  EXPECT_NE(outcome.stderr_bytes, "");
}

TEST(VeskCommandLine, VersionFlagPrintsTheBuiltInVersion) {
  const runner::ToolOutput outcome = run(tool::tool_command().arg("--version"));
  EXPECT_TRUE(exited_with(outcome, 0)) << describe(outcome);
  EXPECT_EQ(outcome.stdout_bytes, std::string(vesk::kBuiltinVersion) + "\n");
}

}  // namespace
