// Black-box tests of `vesk hook-idle`: its decisions, case by case, judged
// by what the binary leaves in its home directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "vesk/block.h"
#include "vesk/sentinel.h"
#include "vesk/version.h"
#include "fixtures/file_io.h"
#include "fixtures/perch.h"
#include "fixtures/sentinel.h"
#include "tool/spool.h"
#include "runner/tool_command.h"
#include "runner/tool_output.h"
#include "tests/vesk/mismatch_fixture.h"
#include "tests/vesk/home_state.h"
#include "tests/vesk/runs.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk_test;

// Compared byte for byte with the file, so the hook has to write this compact form with no newline
// after it.
constexpr std::string_view kNewSentinel = R"({"version":"1.10.10"})";

// The home starts with a sentinel of 1.10.9 while the hook runs as 1.10.10, so a notice is due
// unless a test changes that. Tests of the quiet path first write kToolVersion to the sentinel.
class HookIdle : public MismatchFixture {
 protected:
  // A run that must leave every file as it was, lock file and spool included.
  void expect_untouched(const runner::ToolCommand& call, bool quiet_stderr = true) {
    // Taken just before the run, so a test must have finished arranging its files by the time it
    // calls this.
    const auto before = tree_snapshot(home());
    const runner::ToolOutput outcome = run_hook(call);
    EXPECT_EQ(tree_snapshot(home()), before) << describe(outcome);
    if (quiet_stderr) {
      EXPECT_EQ(outcome.stderr_bytes, "");
    }
  }
  // The perch test-live belongs to session test-session-live, not to the session of the default
  // payload, so a test has to name that session to reach it.
  void make_live_pair() { fixtures::make_live_perch_pair(home(), "test-live"); }
  fs::path psyche_marker() const { return home() / "veskery" / "test-live-psyche" / ".more-done"; }
};

// The expected text comes from the library's own printer, so the test compares the queued body
// with it and holds no second copy of the wording.
std::string canonical_block() {
  std::ostringstream out;
  vesk::print_canonical_block_reason_for_reference(out);
  return out.str();
}

TEST_F(HookIdle, EchoCommuneGuardReadsNothingAndWritesNothing) {
  // The guard goes by whether the variable is set, not by its value, so an empty string turns it
  // on too.
  for (const char* value : {"1", ""}) {
    runner::ToolCommand call = hook_idle(home());
    call.env("VESK_ECHO_COMMUNE", value);
    const auto before = tree_snapshot(home());
    // Counts the payload bytes the hook took in, since an unchanged home alone would not show that
    // the payload was left unread.
    const PayloadRun outcome = mismatch_.run_quiet_counting_payload(call);
    EXPECT_EQ(outcome.payload_read, 0u) << "the payload was read";
    EXPECT_EQ(tree_snapshot(home()), before);
  }
  // An unreadable sentinel shows whether it was read: without the guard the
  // same run reports it.
  fs::remove(sentinel_path(home()));
  // A directory in the sentinel's place makes reading it fail, whichever user runs the tests.
  fs::create_directory(sentinel_path(home()));
  runner::ToolCommand guarded = hook_idle(home());
  guarded.env("VESK_ECHO_COMMUNE", "1");
  EXPECT_EQ(run_hook(guarded).stderr_bytes, "");
  // The control run: the same home without the guard must complain, otherwise the silence above
  // would prove nothing.
  EXPECT_NE(run_hook(hook_idle(home())).stderr_bytes, "");
}

TEST_F(HookIdle, StopHookActiveChangesNothing) {
  // A version change is pending in this home, so it is the flag alone that keeps the hook from
  // queueing a notice.
  expect_untouched(hook_idle(home(), R"({"session_id":"test-session","stop_hook_active":true})"));
}

TEST_F(HookIdle, EqualSentinelIsNotEvenRewritten) {
  fixtures::write_sentinel(home(), kToolVersion);
  expect_untouched(hook_idle(home()));
}

// The quiet path reads no descriptor: one over the size limit, which the
// search for the session's perch would name on stderr, goes unmentioned.
TEST_F(HookIdle, EqualSentinelReadsNoDescriptor) {
  fixtures::write_sentinel(home(), kToolVersion);
  fixtures::make_perch(home(), "a-huge");
  // Valid JSON that names the session, padded past 100 KiB, so size is the one thing wrong with
  // it.
  fixtures::write_whole_file(home() / "veskery" / "a-huge" / "info.json",
                             R"({"session_id":"test-session","pad":")" + std::string(100 * 1024, 'x') + "\"}");
  expect_untouched(hook_idle(home()));
}

TEST_F(HookIdle, OwnVersionIsTheOverrideElseTheBuiltInOne) {
  // With the built-in version recorded, a run that took any other version as its own would see a
  // mismatch and rewrite the sentinel. Both an unset and an empty override must therefore fall
  // back to the built-in one.
  fixtures::write_sentinel(home(), vesk::kBuiltinVersion);
  runner::ToolCommand builtin = hook_idle(home());
  builtin.env_remove("TAV_OVERRIDE_PKG_VERSION");
  expect_untouched(builtin);
  runner::ToolCommand empty_override = hook_idle(home());
  empty_override.env("TAV_OVERRIDE_PKG_VERSION", "");
  expect_untouched(empty_override);
}

TEST_F(HookIdle, InvalidOverrideIsReportedAndChangesNothing) {
  runner::ToolCommand call = hook_idle(home());
  call.env("TAV_OVERRIDE_PKG_VERSION", "1.10.10\n$(echo pwned)");
  const auto before = tree_snapshot(home());
  const runner::ToolOutput outcome = run_hook(call);
  EXPECT_EQ(tree_snapshot(home()), before);
  // The raw string holds a backslash and an n, not a line break: the message has to show the bad
  // value escaped.
  EXPECT_NE(outcome.stderr_bytes.find(R"j("1.10.10\n$(echo pwned)")j"), std::string::npos) << outcome.stderr_bytes;
  // The first newline must also be the last byte. With empty output both sides would be npos and
  // compare equal, so it is the check above that proves there is a message.
  EXPECT_EQ(outcome.stderr_bytes.find('\n'), outcome.stderr_bytes.size() - 1) << "one line: " << outcome.stderr_bytes;
  // Valid, but longer than a sentinel can hold: it would be written and
  // then read back as unusable on every turn.
  const std::string too_long_version = "1.0.0-" + std::string(vesk::kMaxRecordedVersionSize - 5, 'a');
  // The prefix has 6 characters and the letters number the limit minus 5, so this version is
  // exactly one byte over the limit. Setting the variable again replaces the earlier override.
  call.env("TAV_OVERRIDE_PKG_VERSION", std::string_view(too_long_version));
  const runner::ToolOutput too_long = run_hook(call);
  // Still the snapshot from before the first run, so neither of the two runs may have changed a
  // file.
  EXPECT_EQ(tree_snapshot(home()), before);
  EXPECT_NE(too_long.stderr_bytes.find("at most"), std::string::npos) << too_long.stderr_bytes;
}

TEST_F(HookIdle, FirstInstallWritesTheSentinelAndQueuesNothing) {
  // A sentinel that cannot be used counts as none at all: the hook records its own version and
  // announces nothing, as there is no old version to compare with. 1.10 is here because a semantic
  // version needs three numbers, and the array because the value has to be a string.
  const std::string_view unusable[] = {"", R"j({"version":"$(echo pwned)"})j", "not-json-at-all-just-garbage",
                                       R"({"version":"1.10"})", R"({"version":["1.10.9"]})"};
  for (const std::string_view before : unusable) {
    // Each round puts back a bad sentinel, since the run before has left a good one.
    fixtures::write_whole_file(sentinel_path(home()), before);
    run_hook(hook_idle(home()));
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(home())), kNewSentinel) << "before: " << before;
  }
  fs::remove(sentinel_path(home()));
  run_hook(hook_idle(home()));
  EXPECT_EQ(fixtures::read_whole_file(sentinel_path(home())), kNewSentinel);
  // One check covers all the runs above, because a notice queued by any of them would have left
  // the spool behind.
  EXPECT_FALSE(fs::exists(spool_path(home(), "test-vesk")));
}

TEST_F(HookIdle, FirstInstallCreatesTheDefaultHome) {
  for (const bool empty : {false, true}) {  // TAV_HOME unset, or set but empty
    SCOPED_TRACE(empty ? "TAV_HOME empty" : "TAV_HOME unset");
    // Clears what the first round created, so that the second one is a first install too.
    fs::remove_all(home() / ".tav");
    runner::ToolCommand call = hook_idle(home());
    if (empty) {
      call.env("TAV_HOME", "");
    } else {
      call.env_remove("TAV_HOME");
    }
    run_hook(call);
    EXPECT_EQ(fixtures::read_whole_file(home() / ".tav" / "last-seen-version.json"), kNewSentinel);
    // The sentinel directly in the home keeps its old version, which shows that the hook worked in
    // .tav below HOME and not in HOME itself.
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(home())), R"({"version":"1.10.9"})");
  }
}

TEST_F(HookIdle, MismatchQueuesTheBlockOnceAndRewritesTheSentinel) {
  run_hook(hook_idle(home()));
  // The rows are counted before the body is read, so a missing notice fails here and not as a text
  // that differs.
  ASSERT_EQ(tool::count_version_change_rows(home(), "test-vesk"), 1);
  const std::string body = tool::spool_version_change_body(home(), "test-vesk").value_or("");
  EXPECT_EQ(body, canonical_block());
  EXPECT_EQ(fixtures::read_whole_file(sentinel_path(home())), kNewSentinel);
  // The first run has recorded 1.10.10, so this one finds equal versions and adds no row.
  run_hook(hook_idle(home()));
  EXPECT_EQ(tool::count_version_change_rows(home(), "test-vesk"), 1) << "the second turn is quiet";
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
    // Each case gets a home of its own; in a shared one the rows would add up and the count of 1
    // would fail from the second case on.
    vesk_test::Home scratch;
    fixtures::make_perch(scratch.path(), "test-vesk");
    fixtures::write_sentinel(scratch.path(), c.old_version);
    runner::ToolCommand call = hook_idle(scratch.path());
    if (c.changelog) {
      fixtures::write_whole_file(scratch.path() / "CHANGELOG.md", *c.changelog);
    } else {
      // The changelog lies in the home although the plug-in root is unset. A hook that looked
      // there by itself would report 5 steps and real dates, not 1 and unknown.
      fixtures::write_whole_file(scratch.path() / "CHANGELOG.md", kSixEntryChangelog);
      call.env_remove("CLAUDE_PLUGIN_ROOT");
    }
    const runner::ToolOutput outcome = run(call);
    ASSERT_TRUE(exited_with(outcome, 0)) << describe(outcome);
    ASSERT_EQ(tool::count_version_change_rows(scratch.path(), "test-vesk"), 1) << describe(outcome);
    const std::string body = tool::spool_version_change_body(scratch.path(), "test-vesk").value_or("");
    for (const std::string_view piece : c.pieces) {
      EXPECT_NE(body.find(piece), std::string::npos) << piece << " in\n" << body;
    }
  }
}

TEST_F(HookIdle, NoPerchForTheSessionChangesNothing) {
  // A notice is pending in each of these runs but has nowhere to go. The sentinel must then stay
  // at the old version, or the change would count as seen and never be announced.
  expect_untouched(hook_idle(home(), "{}"));
  expect_untouched(hook_idle(home(), R"({"session_id":"someone-else"})"));
  fs::remove(home() / "veskery" / "test-vesk" / "ready");  // not ready yet
  expect_untouched(hook_idle(home()));
  fs::remove_all(home() / "veskery");
  expect_untouched(hook_idle(home()));
  // The hook must not create the directory in order to have a place for the notice.
  EXPECT_FALSE(fs::exists(home() / "veskery"));
}

TEST_F(HookIdle, EchoCommuneStartsOnlyWhenNothingWasEmitted) {
  make_live_pair();
  const std::string_view live_payload = R"({"session_id":"test-session-live"})";

  // The three runs build on each other: this one records the new version, which is what makes the
  // next one quiet.
  run_hook(hook_idle(home(), live_payload));  // mismatch: the block goes out, no commune
  EXPECT_EQ(tool::count_version_change_rows(home(), "test-live"), 1);
  EXPECT_FALSE(fs::exists(psyche_marker()));
  EXPECT_FALSE(fs::exists(home() / "veskery" / "test-live" / ".more-done"));

  run_hook(hook_idle(home(), live_payload));  // equal: the commune starts
  EXPECT_TRUE(fs::exists(psyche_marker()));
  EXPECT_EQ(fs::file_size(psyche_marker()), 0u);

  // The marker of the second run has to go, or its presence after the third would say nothing.
  fs::remove(psyche_marker());
  fs::remove(sentinel_path(home()));
  run_hook(hook_idle(home(), live_payload));  // first install: the commune starts
  EXPECT_TRUE(fs::exists(psyche_marker()));
  // Still the one row from the first run, as a first install queues no notice.
  EXPECT_EQ(tool::count_version_change_rows(home(), "test-live"), 1);
}

TEST_F(HookIdle, EchoCommuneNeedsALiveSessionWithItsPsyche) {
  fixtures::write_sentinel(home(), kToolVersion);
  // Session and psyche both fit here, and only the mode keeps the commune from starting.
  fixtures::make_perch_with(home(), "test-live", "listen", "test-session-live", "listener");
  fixtures::make_perch_with(home(), "test-live-psyche", "psyche", "test-session-psyche", "psyche");
  expect_untouched(hook_idle(home(), R"({"session_id":"test-session-live"})"));  // not live
  make_live_pair();
  expect_untouched(hook_idle(home()));  // live, but not this session
  // Removes the psyche alone, so the live perch of the right session is still there.
  fs::remove_all(home() / "veskery" / "test-live-psyche");
  expect_untouched(hook_idle(home(), R"({"session_id":"test-session-live"})"));  // no psyche
}

// Only a sibling named after the perch and "-psyche" is its psyche: a live
// perch of the session whose name is shorter than the suffix, or that a
// longer name merely extends, gets no marker, nor does that other perch.
TEST_F(HookIdle, OnlyAPerchNamedAsAPsycheIsMarked) {
  fixtures::write_sentinel(home(), kToolVersion);
  // The name p is shorter than the 7 characters of the suffix, so code that cuts the suffix off a
  // name must check the length first.
  fixtures::make_perch_with(home(), "p", "live", "test-session-live", "live");
  fixtures::make_perch_with(home(), "p-second", "listen", "test-session-other", "listener");
  expect_untouched(hook_idle(home(), R"({"session_id":"test-session-live"})"));
}

// Should two live pairs name the session, only one psyche gets the marker.
TEST_F(HookIdle, OfTwoLivePairsOfTheSessionOneIsMarked) {
  fixtures::write_sentinel(home(), kToolVersion);
  for (const std::string_view id : {"a-live", "b-live"}) {
    fixtures::make_perch_with(home(), id, "live", "test-session", "live");
    fixtures::make_perch_with(home(), std::string(id) + "-psyche", "psyche", "test-session-psyche", "psyche");
  }
  run_hook(hook_idle(home()));
  // Each check yields 0 or 1, so the sum is the number of markers. Which of the two pairs gets it
  // is left open.
  const int marked = fs::exists(home() / "veskery" / "a-live-psyche" / ".more-done") +
                     fs::exists(home() / "veskery" / "b-live-psyche" / ".more-done");
  EXPECT_EQ(marked, 1);
}

}  // namespace
