// The whole suite against tools that misbehave (tests/helpers/vc_hostile_tool.cpp).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_state.h"
#include "scenarios/registry.h"
#include "suite/home_dir.h"
#include "toolkit/quote.h"
#include "tests/support/suite_process.h"
#include "tool/orphan_reaper.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::SuiteProcess;
using test_support::SuiteResult;

// While it lives, this test process is the reaper of what the suite leaves:
// should a test give up on a suite and kill it, the tool and the processes it
// left come here, not to init, and are ended when the run goes.
struct OrphanSweep {
  OrphanSweep() { tool::adopt_orphans(); }
  ~OrphanSweep() { tool::end_adopted_orphans(); }
  OrphanSweep(const OrphanSweep&) = delete;
  OrphanSweep& operator=(const OrphanSweep&) = delete;
};

// What one suite run against the hostile tool in `mode` sees: its own
// temporary directory, so homes left behind show, and a pid file. Made
// before the suite's process, so it goes after it.
struct HostileRun {
  explicit HostileRun(const std::string& mode, std::map<std::string, std::string> more = {}) {
    fs::create_directory(temp_dir());
    more.emplace("VESK_EXE", std::string(VC_TEST_BIN_DIR) + "/vc_hostile_tool");
    more.emplace("VC_HOSTILE_MODE", mode);
    more.emplace("VC_HOSTILE_PIDS", pid_file().native());
    more.emplace("TMPDIR", temp_dir().native());
    variables = std::move(more);
  }
  fs::path temp_dir() const { return scratch.path() / "tmp"; }
  fs::path pid_file() const { return scratch.path() / "pids"; }
  bool temp_dir_empty() const { return fs::is_empty(temp_dir()); }

  OrphanSweep sweep;
  suite::HomeDir scratch;
  std::map<std::string, std::string> variables;
};

// A sanitizer's shadow memory and quarantine would dwarf what is measured.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryMeasurable = false;
#else
constexpr bool kMemoryMeasurable = true;
#endif

TEST(HostileTool, AFloodOfOutputCostsTheSuiteLittleMemoryAndLittleOutput) {
  HostileRun run("flood");
  SuiteProcess suite({}, run.variables);
  const std::optional<SuiteResult> result = suite.finish(300s);
  ASSERT_TRUE(result);
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101);  // every scenario fails, none of them big
  if (kMemoryMeasurable) {
    EXPECT_LT(result->peak_kilobytes, 100'000);
  }
  EXPECT_LT(result->output.size(), 1'000'000u);
  EXPECT_NE(result->output.find(" more bytes)"), std::string::npos) << result->output.substr(0, 2000);
  EXPECT_TRUE(run.temp_dir_empty());
}

// 32 such runs side by side in the robustness suite's concurrency cases.
TEST(HostileTool, AFloodOfOutputFromRunsSideBySideCostsLittleMemory) {
  HostileRun run("flood");
  SuiteProcess suite({"--exact", "concurrent_stop_hooks_queue_one_block", "concurrent_remind_and_hook_leave_a_written_version"},
                     run.variables, false, "version_changelog_robustness");
  const std::optional<SuiteResult> result = suite.finish(300s);
  ASSERT_TRUE(result);
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101);
  if (kMemoryMeasurable) {
    EXPECT_LT(result->peak_kilobytes, 100'000);
  }
  EXPECT_LT(result->output.size(), 1'000'000u);
  EXPECT_TRUE(run.temp_dir_empty());
}

// Every case of the robustness suite ends at the time limit against a tool
// that never exits, the killed-runs case, which first times unkilled runs,
// too.
TEST(HostileTool, ARobustnessCaseNeverWaitsPastTheTimeLimit) {
  HostileRun run("hang", {{"VESK_SUITE_TIMEOUT", "1"}});
  SuiteProcess suite({"--exact", "killed_runs_leave_a_whole_sentinel_and_a_sound_spool"}, run.variables, false,
                     "version_changelog_robustness");
  const std::optional<SuiteResult> result = suite.finish(60s);
  ASSERT_TRUE(result) << "still running after 60 s";
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101);
  EXPECT_NE(result->output.find("vesk hook-idle subprocess: timed out after 1 s"), std::string::npos) << result->output;
  EXPECT_TRUE(run.temp_dir_empty());
}

// Every run leaves a sleeper in the tool's group, one that left it with
// setsid and a child of that one, all with the pipes closed.
TEST(HostileTool, NoProcessAToolStartedOutlivesTheSuite) {
  HostileRun run("survivors");
  SuiteProcess suite({}, run.variables);
  const std::optional<SuiteResult> result = suite.finish(120s);
  ASSERT_TRUE(result);
  const std::vector<pid_t> pids = test_support::read_pids(run.pid_file());
  EXPECT_GE(pids.size(), scenarios::registry().size() * 4);  // at least one run in each scenario
  for (const pid_t pid : pids) EXPECT_TRUE(test_support::process_ended(pid)) << pid;
  EXPECT_TRUE(run.temp_dir_empty());
}

// The robustness suite runs 32 such tools side by side and kills others
// mid-run; what they all left is gone too.
TEST(HostileTool, NoProcessAToolStartedOutlivesTheRobustnessSuite) {
  HostileRun run("survivors");
  SuiteProcess suite({"--exact", "concurrent_stop_hooks_queue_one_block", "killed_runs_leave_a_whole_sentinel_and_a_sound_spool",
                      "version_remind_rejects_malformed_versions"},
                     run.variables, false, "version_changelog_robustness");
  const std::optional<SuiteResult> result = suite.finish(120s);
  ASSERT_TRUE(result);
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101) << result->output;  // the tool queues nothing
  const std::vector<pid_t> pids = test_support::read_pids(run.pid_file());
  EXPECT_GE(pids.size(), 32u * 3);  // one round of 32 runs at once, at least
  for (const pid_t pid : pids) EXPECT_TRUE(test_support::process_ended(pid)) << pid;
  EXPECT_TRUE(run.temp_dir_empty());
}

// The tool writes an escape sequence, a bell, a carriage return, DEL and a
// C1 control on standard output where nothing is due, so the quiet-path
// scenario shows them in its failure message.
class TerminalOutput : public testing::TestWithParam<bool> {};

TEST_P(TerminalOutput, ControlsAreEscapedOnATerminalAndKeptElsewhere) {
  const bool on_terminal = GetParam();
  HostileRun run("controls");
  SuiteProcess suite({"--exact", "sentinel_equal_no_emit", "--color", "never"}, run.variables, on_terminal);
  const std::optional<SuiteResult> result = suite.finish(60s);
  ASSERT_TRUE(result);
  const std::string& output = result->output;
  EXPECT_NE(output.find("match must produce no stdout"), std::string::npos) << output;
  const std::string raw = "\x1b[2J\x1b]0;owned\x07 \r\x7f\xc2\x9b" "1m\tend\n";
  const std::string escaped = "\\u{1b}[2J\\u{1b}]0;owned\\u{07} \\u{0d}\\u{7f}\\u{9b}1m\tend";
  if (on_terminal) {
    EXPECT_NE(output.find(escaped), std::string::npos) << output;
    for (const std::string control : {"\x1b", "\x07", "\x7f", "\xc2\x9b"}) {
      EXPECT_EQ(output.find(control), std::string::npos) << toolkit::quoted(control) << " in " << output;
    }
  } else {
    EXPECT_NE(output.find(raw), std::string::npos) << output;
  }
}

INSTANTIATE_TEST_SUITE_P(Output, TerminalOutput, testing::Bool(),
                         [](const auto& info) { return info.param ? "terminal" : "pipe"; });

// Waits, bounded, until the pid file names `count` processes.
bool pids_noted(const fs::path& file, std::size_t count) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (test_support::read_pids(file).size() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class Interrupt : public testing::TestWithParam<int> {};

// The tool hangs, and a process that left its group holds the pipes; the
// time limit is far off, so only the signal can end the run.
TEST_P(Interrupt, EndsTheToolRemovesTheHomeAndExitsWith128PlusTheSignal) {
  HostileRun run("hang", {{"VESK_SUITE_TIMEOUT", "600"}});
  SuiteProcess suite({"--test-threads", "4"}, run.variables);
  ASSERT_TRUE(pids_noted(run.pid_file(), 2));
  ASSERT_EQ(::kill(suite.pid(), GetParam()), 0);
  const std::optional<SuiteResult> result = suite.finish(30s);
  ASSERT_TRUE(result) << "the suite did not end after the signal";
  ASSERT_TRUE(WIFEXITED(result->wait_status)) << result->output;
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 128 + GetParam()) << result->output;
  const std::vector<pid_t> pids = test_support::read_pids(run.pid_file());
  EXPECT_EQ(pids.size(), 2u);  // the one run that was going, and no other
  for (const pid_t pid : pids) EXPECT_TRUE(test_support::process_ended(pid)) << pid;
  EXPECT_TRUE(run.temp_dir_empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
