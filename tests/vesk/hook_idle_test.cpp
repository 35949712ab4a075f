// Black-box tests of `vesk hook-idle`: its decisions, case by case, judged
// by what the binary leaves in its home directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "vesk/block.h"
#include "vesk/sentinel.h"
#include "vesk/version.h"
#include "tests/vesk/mismatch_fixture.h"
#include "tests/vesk/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk_test;

constexpr std::string_view kNewSentinel = R"({"version":"1.10.10"})";

class HookIdle : public MismatchFixture {
 protected:
  // A run that must leave every file as it was, lock file and spool included.
  void expect_untouched(const Invocation& call, bool quiet_stderr = true) {
    const auto before = tree_snapshot(home());
    const Outcome outcome = run_hook(call);
    EXPECT_EQ(tree_snapshot(home()), before) << outcome.describe();
    if (quiet_stderr) {
      EXPECT_EQ(outcome.err, "");
    }
  }
  void make_live_pair() {
    make_perch(home(), "test-live", "test-session-live", "live");
    make_perch(home(), "test-live-psyche", "test-session-psyche", "psyche");
  }
  fs::path psyche_marker() const { return home() / "veskery" / "test-live-psyche" / ".more-done"; }
};

std::string canonical_block() {
  std::ostringstream out;
  vesk::print_canonical_block_reason_for_reference(out);
  return out.str();
}

TEST_F(HookIdle, EchoCommuneGuardReadsNothingAndWritesNothing) {
  for (const char* value : {"1", ""}) {
    Invocation call = hook_idle(home());
    call.set("VESK_ECHO_COMMUNE", value);
    const auto before = tree_snapshot(home());
    const Outcome outcome = run_hook(call);
    EXPECT_EQ(outcome.stdin_consumed, 0u) << "the payload was read";
    EXPECT_EQ(tree_snapshot(home()), before);
  }
  // An unreadable sentinel shows whether it was read: without the guard the
  // same run reports it.
  fs::remove(sentinel_path(home()));
  fs::create_directory(sentinel_path(home()));
  Invocation guarded = hook_idle(home());
  guarded.set("VESK_ECHO_COMMUNE", "1");
  EXPECT_EQ(run_hook(guarded).err, "");
  EXPECT_NE(run_hook(hook_idle(home())).err, "");
}

TEST_F(HookIdle, StopHookActiveChangesNothing) {
  expect_untouched(hook_idle(home(), R"({"session_id":"test-session","stop_hook_active":true})"));
}

TEST_F(HookIdle, EqualSentinelIsNotEvenRewritten) {
  write_sentinel(home(), kOwnVersion);
  expect_untouched(hook_idle(home()));
}

TEST_F(HookIdle, OwnVersionIsTheOverrideElseTheBuiltInOne) {
  write_sentinel(home(), vesk::kBuiltinVersion);
  Invocation builtin = hook_idle(home());
  builtin.unset("TAV_OVERRIDE_PKG_VERSION");
  expect_untouched(builtin);
  Invocation empty_override = hook_idle(home());
  empty_override.set("TAV_OVERRIDE_PKG_VERSION", "");
  expect_untouched(empty_override);
}

TEST_F(HookIdle, InvalidOverrideIsReportedAndChangesNothing) {
  Invocation call = hook_idle(home());
  call.set("TAV_OVERRIDE_PKG_VERSION", "1.10.10\n$(echo pwned)");
  const auto before = tree_snapshot(home());
  const Outcome outcome = run_hook(call);
  EXPECT_EQ(tree_snapshot(home()), before);
  EXPECT_NE(outcome.err.find(R"j("1.10.10\n$(echo pwned)")j"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
  // Valid, but longer than a sentinel can hold: it would be written and
  // then read back as unusable on every turn.
  call.set("TAV_OVERRIDE_PKG_VERSION", "1.0.0-" + std::string(vesk::kMaxRecordedVersionSize - 5, 'a'));
  const Outcome too_long = run_hook(call);
  EXPECT_EQ(tree_snapshot(home()), before);
  EXPECT_NE(too_long.err.find("at most"), std::string::npos) << too_long.err;
}

TEST_F(HookIdle, FirstInstallWritesTheSentinelAndQueuesNothing) {
  const std::string_view unusable[] = {"", R"j({"version":"$(echo pwned)"})j", "not-json-at-all-just-garbage",
                                       R"({"version":"1.10"})", R"({"version":["1.10.9"]})"};
  for (const std::string_view before : unusable) {
    write_file(sentinel_path(home()), before);
    run_hook(hook_idle(home()));
    EXPECT_EQ(read_file(sentinel_path(home())), kNewSentinel) << "before: " << before;
  }
  fs::remove(sentinel_path(home()));
  run_hook(hook_idle(home()));
  EXPECT_EQ(read_file(sentinel_path(home())), kNewSentinel);
  EXPECT_FALSE(fs::exists(spool_path(home(), "test-vesk")));
}

TEST_F(HookIdle, FirstInstallCreatesTheDefaultHome) {
  Invocation call = hook_idle(home());
  call.unset("TAV_HOME");
  run_hook(call);
  EXPECT_EQ(read_file(home() / ".tav" / "last-seen-version.json"), kNewSentinel);
  EXPECT_EQ(read_file(sentinel_path(home())), R"({"version":"1.10.9"})");
}

TEST_F(HookIdle, MismatchQueuesTheBlockOnceAndRewritesTheSentinel) {
  run_hook(hook_idle(home()));
  const auto bodies = version_change_bodies(home(), "test-vesk");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], canonical_block());
  EXPECT_EQ(read_file(sentinel_path(home())), kNewSentinel);
  run_hook(hook_idle(home()));
  EXPECT_EQ(version_change_bodies(home(), "test-vesk").size(), 1u) << "the second turn is quiet";
}

TEST_F(HookIdle, StepCountAndDatesFollowTheChangelog) {
  const struct {
    std::string_view old_version;
    std::optional<std::string_view> changelog;  // absent: CLAUDE_PLUGIN_ROOT unset
    std::string_view pieces[3];
  } cases[] = {
      {"1.10.5", kSixEntryChangelog,
       {"<step_count>5</step_count>", "<old_date>2026-05-11</old_date>", "<new_date>2026-05-16</new_date>"}},
      {"1.10.9", kOneEntryChangelog,
       {"<step_count>1</step_count>", "<old_date>2026-05-15</old_date>", "<new_date>unknown</new_date>"}},
      {"1.10.5", std::nullopt,
       {"<step_count>1</step_count>", "<old_date>unknown</old_date>", "<new_date>unknown</new_date>"}},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    make_perch(scratch.home(), "test-vesk");
    write_sentinel(scratch.home(), c.old_version);
    Invocation call = hook_idle(scratch.home());
    if (c.changelog) {
      write_file(scratch.home() / "CHANGELOG.md", *c.changelog);
    } else {
      write_file(scratch.home() / "CHANGELOG.md", kSixEntryChangelog);
      call.unset("CLAUDE_PLUGIN_ROOT");
    }
    const Outcome outcome = run(call, scratch.io());
    ASSERT_TRUE(outcome.exited_with(0)) << outcome.describe();
    const auto bodies = version_change_bodies(scratch.home(), "test-vesk");
    ASSERT_EQ(bodies.size(), 1u) << outcome.describe();
    for (const std::string_view piece : c.pieces) {
      EXPECT_NE(bodies[0].find(piece), std::string::npos) << piece << " in\n" << bodies[0];
    }
  }
}

TEST_F(HookIdle, NoPerchForTheSessionChangesNothing) {
  expect_untouched(hook_idle(home(), "{}"));
  expect_untouched(hook_idle(home(), R"({"session_id":"someone-else"})"));
  fs::remove(home() / "veskery" / "test-vesk" / "ready");  // not ready yet
  expect_untouched(hook_idle(home()));
  fs::remove_all(home() / "veskery");
  expect_untouched(hook_idle(home()));
  EXPECT_FALSE(fs::exists(home() / "veskery"));
}

TEST_F(HookIdle, EchoCommuneStartsOnlyWhenNothingWasEmitted) {
  make_live_pair();
  const std::string_view live_payload = R"({"session_id":"test-session-live"})";

  run_hook(hook_idle(home(), live_payload));  // mismatch: the block goes out, no commune
  EXPECT_EQ(version_change_bodies(home(), "test-live").size(), 1u);
  EXPECT_FALSE(fs::exists(psyche_marker()));
  EXPECT_FALSE(fs::exists(home() / "veskery" / "test-live" / ".more-done"));

  run_hook(hook_idle(home(), live_payload));  // equal: the commune starts
  EXPECT_TRUE(fs::exists(psyche_marker()));
  EXPECT_EQ(fs::file_size(psyche_marker()), 0u);

  fs::remove(psyche_marker());
  fs::remove(sentinel_path(home()));
  run_hook(hook_idle(home(), live_payload));  // first install: the commune starts
  EXPECT_TRUE(fs::exists(psyche_marker()));
  EXPECT_EQ(version_change_bodies(home(), "test-live").size(), 1u);
}

TEST_F(HookIdle, EchoCommuneNeedsALiveSessionWithItsPsyche) {
  write_sentinel(home(), kOwnVersion);
  make_perch(home(), "test-live", "test-session-live", "listen");
  make_perch(home(), "test-live-psyche", "test-session-psyche", "psyche");
  expect_untouched(hook_idle(home(), R"({"session_id":"test-session-live"})"));  // not live
  make_live_pair();
  expect_untouched(hook_idle(home()));  // live, but not this session
  fs::remove_all(home() / "veskery" / "test-live-psyche");
  expect_untouched(hook_idle(home(), R"({"session_id":"test-session-live"})"));  // no psyche
}

}  // namespace
