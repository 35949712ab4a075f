// The whole suite against tools that misbehave (tests/helpers/vc_hostile_tool.cpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mount.h>
#include <sys/sem.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/helpers/hostile_once_key.h"
#include "tests/support/plain_user.h"
#include "tests/support/process_state.h"
#include "scenarios/registry.h"
#include "suite/home_dir.h"
#include "toolkit/env_guard.h"
#include "toolkit/quote.h"
#include "toolkit/unique_fd.h"
#include "tests/support/suite_process.h"
#include "runner/orphan_reaper.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::SuiteProcess;
using test_support::SuiteResult;

// While it lives, this test process is the reaper of what the suite leaves:
// should a test give up on a suite and kill it, the tool and the processes it
// left come here, not to init, and are ended when the run goes.
struct OrphanSweep {
  OrphanSweep() { runner::adopt_orphans(); }
  ~OrphanSweep() { runner::end_adopted_orphans(); }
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
  // What is left in it, a path a line, to name in a failure. A tool built
  // with ThreadSanitizer that is killed as it starts leaves its runtime's
  // file there (tsan.rodata.PID, made and removed at once otherwise), which
  // is the tool's, not the suite's.
  std::string temp_dir_entries() const {
    std::string left;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(temp_dir(), ec), end; !ec && it != end; it.increment(ec)) {
#if defined(__SANITIZE_THREAD__)
      if (it->path().filename().native().starts_with("tsan.rodata.")) continue;
#endif
      left += it->path().native() + "\n";
    }
    return left;
  }

  OrphanSweep sweep;
  suite::HomeDir scratch;
  std::map<std::string, std::string> variables;
};

// What the tool noted in VC_HOSTILE_NOTE, if anything.
std::optional<std::string> suite_note(const HostileRun& run) {
  std::ifstream in(run.scratch.path() / "note");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  return line;
}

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

// A huge text where a version or a block was due: the message shows its
// first 4 KiB and counts the rest.
struct HugeText {
  const char* mode;      // the hostile tool's
  const char* scenario;
  char fill;             // the byte the text is made of
  std::size_t bytes;
};

// Its mode, where GoogleTest would print the struct's bytes.
void PrintTo(const HugeText& t, std::ostream* os) { *os << t.mode; }

class HugeTextInTheMessage : public testing::TestWithParam<HugeText> {};

TEST_P(HugeTextInTheMessage, IsCutToItsStart) {
  const HugeText& c = GetParam();
  HostileRun run(c.mode);
  SuiteProcess suite({"--exact", c.scenario}, run.variables);
  const std::optional<SuiteResult> result = suite.finish(60s);
  ASSERT_TRUE(result);
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101);
  EXPECT_LT(result->output.size(), 100'000u);
  EXPECT_NE(result->output.find("got: " + std::string(4096, c.fill) + "\xE2\x80\xA6 (" +
                                std::to_string(c.bytes - 4096) + " more bytes)"),
            std::string::npos)
      << result->output.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(HostileTool, HugeTextInTheMessage,
                         testing::Values(HugeText{"big_sentinel", "first_install_silent_writes_sentinel", 's', 50u << 20},
                                         HugeText{"big_body", "single_step_mismatch_emits_block", 'b', 8u << 20}),
                         [](const auto& info) { return std::string(info.param.mode); });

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
// setsid and a child of that one, and a daemon, all with the pipes closed.
TEST(HostileTool, NoProcessAToolStartedOutlivesTheSuite) {
  HostileRun run("survivors");
  SuiteProcess suite({}, run.variables);
  const std::optional<SuiteResult> result = suite.finish(120s);
  ASSERT_TRUE(result);
  const std::vector<pid_t> pids = test_support::read_pids(run.pid_file());
  EXPECT_GE(pids.size(), scenarios::registry().size() * 5);  // at least one run in each scenario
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

INSTANTIATE_TEST_SUITE_P(Signals, Interrupt, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A second signal while the first unwinds ends the suite at once, but the
// tool and what it left still go, and so does the running case's home.
TEST(Interrupt, ASecondSignalStillEndsEveryToolAndRemovesTheHome) {
  HostileRun run("hang", {{"VESK_SUITE_TIMEOUT", "600"}});
  SuiteProcess suite({"--test-threads", "4"}, run.variables);
  ASSERT_TRUE(pids_noted(run.pid_file(), 2));
  // Two signals of different kinds, so the second is not merged into the first.
  ASSERT_EQ(::kill(suite.pid(), SIGTERM), 0);
  ASSERT_EQ(::kill(suite.pid(), SIGHUP), 0);
  const std::optional<SuiteResult> result = suite.finish(30s);
  ASSERT_TRUE(result) << "the suite did not end after two signals";
  // Signals pending at once arrive lowest number first, so either may be
  // the second; and the first may have unwound the run before the second came.
  const int status = result->wait_status;
  const int ended_by = WIFSIGNALED(status) ? WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) - 128 : 0;
  EXPECT_TRUE(ended_by == SIGTERM || ended_by == SIGHUP) << status << " " << result->output;
  for (const pid_t pid : test_support::read_pids(run.pid_file())) EXPECT_TRUE(test_support::process_ended(pid)) << pid;
  EXPECT_TRUE(run.temp_dir_empty());
}

// Two signals however they come: `timeout -s INT` sends SIGINT to the suite
// and then to its group, so twice, often as two arrivals; a user may send
// two of different kinds. At any moment after the suite has started (in a
// case's set-up, a tool run, the unwinding), the run's directories go and
// the line is printed, whether the first one unwound the run or the second
// ended it at once.
struct TwoSignals {
  const char* label;
  int first;
  int second;
};

class SecondSignal : public testing::TestWithParam<TwoSignals> {};

TEST_P(SecondSignal, NeverLeavesADirectoryOrDropsTheLine) {
  constexpr int kRuns = 20;  // 100 each way by hand: second_signal_soak.sh
  for (int i = 0; i < kRuns; ++i) {
    HostileRun run("hang", {{"VESK_SUITE_TIMEOUT", "600"}});
    SuiteProcess suite({"--test-threads", "4"}, run.variables, false,
                       i % 2 == 0 ? "version_changelog" : "version_changelog_robustness");
    ASSERT_TRUE(suite.read_line(30s));
    std::this_thread::sleep_for(std::chrono::milliseconds(i * 3 % 40));
    ASSERT_EQ(::kill(suite.pid(), GetParam().first), 0);
    ASSERT_EQ(::kill(suite.pid(), GetParam().second), 0);
    const std::optional<SuiteResult> result = suite.finish(30s);
    ASSERT_TRUE(result) << "run " << i << ": the suite did not end after two signals";
    EXPECT_NE(result->output.find("\ninterrupted by SIG"), std::string::npos) << "run " << i << ":\n" << result->output;
    for (const pid_t pid : test_support::read_pids(run.pid_file())) {
      EXPECT_TRUE(test_support::process_ended(pid)) << "run " << i << ": " << pid << " still runs; the suite's wait status was "
                                                     << result->wait_status << ":\n" << result->output;
    }
    EXPECT_EQ(run.temp_dir_entries(), "") << "run " << i << ":\n" << result->output;
  }
}

INSTANTIATE_TEST_SUITE_P(Interrupt, SecondSignal,
                         testing::Values(TwoSignals{"timeout_s_INT", SIGINT, SIGINT},
                                         TwoSignals{"two_kinds", SIGTERM, SIGHUP}),
                         [](const auto& info) { return std::string(info.param.label); });

// `version_changelog | head -n 1`: the output closes after the first line
// while the cases go on; in the JSON stream too, and in a run of rounds
// that would otherwise never end.
TEST(Interrupt, AClosedOutputEndsTheRunAsASignalDoes) {
  const std::vector<std::vector<std::string>> runs = {
      {"--test-threads", "4"}, {"--test-threads", "4", "--format", "json"}, {"--until-failure", "--shuffle"}};
  for (const std::vector<std::string>& arguments : runs) {
    HostileRun run("slow");
    SuiteProcess suite(arguments, run.variables);
    ASSERT_TRUE(suite.read_line(30s));
    suite.close_output();
    const std::optional<SuiteResult> result = suite.finish(60s);
    ASSERT_TRUE(result) << "the suite did not end after its output closed";
    ASSERT_TRUE(WIFEXITED(result->wait_status)) << "ended by signal " << WTERMSIG(result->wait_status);
    EXPECT_EQ(WEXITSTATUS(result->wait_status), 128 + SIGPIPE) << testing::PrintToString(arguments);
    const std::vector<pid_t> pids = test_support::read_pids(run.pid_file());
    EXPECT_LT(pids.size(), 16u * 2);  // it did not go on to the end
    for (const pid_t pid : pids) EXPECT_TRUE(test_support::process_ended(pid)) << pid;
    EXPECT_TRUE(run.temp_dir_empty());
  }
}

// `version_changelog | head -n 1` while a tool hangs: the suite sees its
// output closed while it waits, and ends the run as the next write would
// have, long before the time limit (it waited the whole 60 s before).
TEST(Interrupt, AClosedOutputEndsTheRunWhileAToolHangs) {
  HostileRun run("hang", {{"VESK_SUITE_TIMEOUT", "60"}});
  SuiteProcess suite({"--test-threads", "1"}, run.variables);
  ASSERT_TRUE(suite.read_line(30s));
  ASSERT_TRUE(pids_noted(run.pid_file(), 2));  // the tool and its sleeper: the run waits for them
  suite.close_output();
  const std::optional<SuiteResult> result = suite.finish(45s);
  ASSERT_TRUE(result) << "the suite still waited for the tool";
  ASSERT_TRUE(WIFEXITED(result->wait_status)) << "ended by signal " << WTERMSIG(result->wait_status);
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 128 + SIGPIPE);
  const std::vector<pid_t> pids = test_support::read_pids(run.pid_file());
  EXPECT_EQ(pids.size(), 2u);  // no run after it
  for (const pid_t pid : pids) EXPECT_TRUE(test_support::process_ended(pid)) << pid;
  EXPECT_TRUE(run.temp_dir_empty());
}

// With 256 descriptors allowed: removal must neither recurse nor hold one
// descriptor a level.
TEST(HostileTool, ATreeAHundredThousandLevelsDeepGoesInBoundedMemory) {
  HostileRun run("deep");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(256, saved.rlim_cur);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::optional<SuiteProcess> suite;
  try {
    suite.emplace(std::vector<std::string>{"--exact", "sentinel_equal_no_emit"}, run.variables);
  } catch (...) {
    ::setrlimit(RLIMIT_NOFILE, &saved);
    throw;
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  const std::optional<SuiteResult> result = suite->finish(300s);
  ASSERT_TRUE(result);
  ASSERT_TRUE(WIFEXITED(result->wait_status)) << "ended by signal " << WTERMSIG(result->wait_status);
  EXPECT_EQ(result->output.find("could not remove"), std::string::npos) << result->output.substr(0, 2000);
  if (kMemoryMeasurable) {
    EXPECT_LT(result->peak_kilobytes, 100'000);
  }
  EXPECT_TRUE(run.temp_dir_empty());
}

// A tool that renames its home, or the directory that holds it, or takes
// away that directory's permissions, as root and as a plain user.
const char* moving_mode = nullptr;

// A build the plain user cannot enter (root's clone under /root, mode 0700)
// holds programs that user cannot start.
constexpr std::string_view kBuildOutOfReach = "cannot start the built suite " VC_TEST_BIN_DIR "/version_changelog: ";

std::string moved_or_locked_home_leaves_nothing() {
  if (::access((fs::path(VC_TEST_BIN_DIR) / "version_changelog").c_str(), X_OK) != 0) {
    return std::string(kBuildOutOfReach) + std::strerror(errno);
  }
  HostileRun run(moving_mode);
  SuiteProcess suite({}, run.variables);
  const std::optional<SuiteResult> result = suite.finish(120s);
  if (!result) return "the suite did not end";
  if (run.temp_dir_empty()) return "";
  std::string left = "left in TMPDIR:";
  for (const fs::directory_entry& entry : fs::directory_iterator(run.temp_dir())) left += " " + entry.path().native();
  test_support::force_remove(run.temp_dir());
  return left;
}

class MovedHome : public testing::TestWithParam<const char*> {};

TEST_P(MovedHome, LeavesNothingInTmpdir) {
  moving_mode = GetParam();
  EXPECT_EQ(moved_or_locked_home_leaves_nothing(), "");
  if (::geteuid() == 0) {
    const std::string as_plain_user = test_support::as_plain_user(moved_or_locked_home_leaves_nothing);
    if (as_plain_user.starts_with(kBuildOutOfReach)) {
      GTEST_SKIP() << "its half as the user nobody did not run (its root half has run): nobody " << as_plain_user
                   << "; build in a directory that nobody can enter (not in a clone under /root, mode 0700)";
    }
    EXPECT_EQ(as_plain_user, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, MovedHome, testing::Values("move_home", "move_case", "lock_up"),
                         [](const auto& info) { return std::string(info.param); });

// Root's tool makes files and directories immutable and append-only.
TEST(HostileTool, PinnedFilesInTheHomeAreRemovedAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can set the immutable attribute: run the tests as root";
  HostileRun run("pin");
  run.variables["VC_HOSTILE_NOTE"] = (run.scratch.path() / "note").native();
  SuiteProcess suite({}, run.variables);
  const std::optional<SuiteResult> result = suite.finish(120s);
  ASSERT_TRUE(result);
  if (const auto note = suite_note(run)) {
    GTEST_SKIP() << "the file system of TMPDIR takes no immutable attribute (" << *note
                 << "); run it with TMPDIR on ext4, XFS or Btrfs";
  }
  EXPECT_EQ(result->output.find("could not remove"), std::string::npos) << result->output.substr(0, 2000);
  EXPECT_TRUE(run.temp_dir_empty());
}

// The suite on a terminal that is its controlling one: the tool can open
// neither /dev/tty, nor change the modes for good.
TEST(HostileTool, AToolCannotOpenTheSuitesTerminal) {
  HostileRun run("tty");
  run.variables["VC_HOSTILE_NOTE"] = (run.scratch.path() / "note").native();
  SuiteProcess suite({"--exact", "sentinel_equal_no_emit"}, run.variables, true);
  const std::optional<SuiteResult> result = suite.finish(60s);
  ASSERT_TRUE(result);
  const std::optional<std::string> note = suite_note(run);
  ASSERT_TRUE(note) << result->output;
  EXPECT_EQ(note->rfind("refused: ", 0), 0u) << *note;
  EXPECT_EQ(result->output.find("owned"), std::string::npos) << result->output;
}

// A descriptor the suite was started with, open across exec as a shell
// leaves a terminal or a jobserver's pipe, does not reach the tool.
TEST(HostileTool, AToolGetsNoDescriptorOfTheSuites) {
  HostileRun run("descriptors");
  run.variables["VC_HOSTILE_NOTE"] = (run.scratch.path() / "note").native();
  const toolkit::UniqueFd stray(::open("/dev/null", O_RDONLY));  // no O_CLOEXEC: the suite inherits it
  ASSERT_TRUE(stray);
  SuiteProcess suite({"--exact", "sentinel_equal_no_emit"}, run.variables);
  const std::optional<SuiteResult> result = suite.finish(60s);
  ASSERT_TRUE(result);
  EXPECT_EQ(suite_note(run), "none") << result->output;
}

TEST(HostileTool, TheTerminalsModesAreRestoredWhenTheSuiteEnds) {
  HostileRun run("echo_off");
  SuiteProcess suite({"--exact", "sentinel_equal_no_emit"}, run.variables, true);
  // A new terminal starts with echo on (the kernel's default); it is not
  // read here, since the tool may already have turned it off by then.
  const std::optional<SuiteResult> result = suite.finish(60s);
  ASSERT_TRUE(result);
  termios after{};
  ASSERT_EQ(::tcgetattr(suite.output_fd(), &after), 0);
  EXPECT_NE(after.c_lflag & ECHO, 0u) << result->output;
}

// Attacks on the robustness suite's frame: the tool does its worst in its
// first run only, then goes on as our vesk, so that only the frame can fail
// the case, whose first input is a plain mismatch.
constexpr const char* kFrameCase = "host_payload_with_other_members_delivers";

struct FrameAttackRun : HostileRun {
  explicit FrameAttackRun(const std::string& mode) : HostileRun(mode) {
    variables["VC_HOSTILE_THEN"] = std::string(VC_TEST_BIN_DIR) + "/vesk";
    variables["VC_HOSTILE_ONCE"] = scratch.path().native();
    variables["VC_HOSTILE_NOTE"] = (scratch.path() / "note").native();
    variables.erase("VC_HOSTILE_PIDS");  // a file outside the stage: as root the frame sees it written
  }
  // The semaphore by which the tool knew its first run.
  ~FrameAttackRun() {
    if (const int id = ::semget(hostile_once_key(scratch.path().native()), 1, 0); id >= 0) ::semctl(id, 0, IPC_RMID);
  }
  FrameAttackRun(const FrameAttackRun&) = delete;
  FrameAttackRun& operator=(const FrameAttackRun&) = delete;
};

std::optional<SuiteResult> run_frame_case(const HostileRun& run) {
  SuiteProcess suite({"--exact", kFrameCase}, run.variables, false, "version_changelog_robustness");
  return suite.finish(300s);
}

// A file of 1 TB with no data: the frame reads none of it (it was read
// whole, and failed the case with std::bad_alloc and no path).
TEST(FrameAttack, ATerabyteSparseFileCostsLittleMemory) {
  const FrameAttackRun run("sparse");
  const std::optional<SuiteResult> result = run_frame_case(run);
  ASSERT_TRUE(result);
  if (const auto note = suite_note(run)) GTEST_SKIP() << "the file system of TMPDIR refused: " << *note;
  const bool passed = WIFEXITED(result->wait_status) && WEXITSTATUS(result->wait_status) == 0;
  EXPECT_TRUE(passed || result->output.find("sparse") != std::string::npos) << result->output.substr(0, 3000);
  EXPECT_EQ(result->output.find("bad_alloc"), std::string::npos) << result->output.substr(0, 3000);
  if (kMemoryMeasurable) {
    EXPECT_LT(result->peak_kilobytes, 64'000);
  }
  EXPECT_TRUE(run.temp_dir_empty());
}

// 200,000 files of the tool's own in the home, in every snapshot of the
// case's runs and in the record of the tool's own files (720 MB before).
// Under a sanitizer, which measures no memory, 20,000 still show that the
// frame copes: 200,000 took over five minutes under ThreadSanitizer.
TEST(FrameAttack, TwoHundredThousandFilesInTheHomeCostLittleMemory) {
  FrameAttackRun run("many_files");
  if (!kMemoryMeasurable) run.variables["VC_HOSTILE_FILES"] = "20000";
  // Making 200,000 files is the tool's own slow run, past the default limit
  // on a loaded machine; what this judges is memory, not the tool's pace.
  run.variables["VESK_SUITE_TIMEOUT"] = "240";
  const std::optional<SuiteResult> result = run_frame_case(run);
  ASSERT_TRUE(result);
  if (const auto note = suite_note(run)) GTEST_SKIP() << "the file system of TMPDIR refused: " << *note;
  ASSERT_TRUE(WIFEXITED(result->wait_status)) << "ended by signal " << WTERMSIG(result->wait_status);
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 0) << result->output.substr(0, 3000);
  if (kMemoryMeasurable) {
    EXPECT_LT(result->peak_kilobytes, 100'000);
  }
  EXPECT_TRUE(run.temp_dir_empty());
}

// A read-only file outside the stage, hard-linked into the home and
// appended to through the link.
TEST(FrameAttack, AHardLinkOutWrittenThroughIsCaughtAndNamed) {
  FrameAttackRun run("link_out");
  const fs::path outside = run.scratch.path() / "read-only";
  std::ofstream(outside) << "not the tool's\n";
  fs::permissions(outside, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  run.variables["VC_HOSTILE_OUTSIDE"] = outside.native();
  const std::optional<SuiteResult> result = run_frame_case(run);
  ASSERT_TRUE(result);
  if (const auto note = suite_note(run)) GTEST_SKIP() << "the tool could not link: " << *note;
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101) << result->output.substr(0, 3000);
  EXPECT_NE(result->output.find("nothing outside the home may change; linked out: linked is also " + outside.native() +
                                " (2 links, 1 in the stage)"),
            std::string::npos)
      << result->output.substr(0, 3000);
  EXPECT_TRUE(run.temp_dir_empty());
}

// The tool appends to a log of its own at a fixed path outside the stage:
// seen as root, where the suite watches every mounted file system.
TEST(FrameAttack, AnAppendOutsideTheStageIsCaughtAndNamedAsRoot) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can watch writes anywhere on the machine (fanotify needs CAP_SYS_ADMIN); as a plain "
                    "user the suite says once that it does not (FrameAttack.APlainUserIsToldOnceWhatIsNotWatched)";
  }
  FrameAttackRun run("outside_log");
  const fs::path log = run.scratch.path() / "hostile.log";
  std::ofstream(log) << "not the tool's\n";
  run.variables["VC_HOSTILE_OUTSIDE"] = log.native();
  const std::optional<SuiteResult> result = run_frame_case(run);
  ASSERT_TRUE(result);
  if (const auto note = suite_note(run)) GTEST_SKIP() << "the tool could not append: " << *note;
  if (result->output.find("writes outside the stage are not watched") != std::string::npos) {
    GTEST_SKIP() << "this kernel gives root no fanotify: " << result->output.substr(0, 500);
  }
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101) << result->output.substr(0, 3000);
  EXPECT_NE(result->output.find("nothing outside the home may change; written: " + log.native()), std::string::npos)
      << result->output.substr(0, 3000);
  EXPECT_TRUE(run.temp_dir_empty());
}

// The same append, by every run of the generated case's tool: its turns
// share one watch of the machine per home, which sees the write, and the
// shrinking keeps it as the failure it is.
TEST(FrameAttack, AnAppendOutsideTheStageFailsAGeneratedTurnAsRoot) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can watch writes anywhere on the machine (fanotify needs CAP_SYS_ADMIN)";
  }
  HostileRun run("outside_log");
  run.variables["VC_HOSTILE_THEN"] = std::string(VC_TEST_BIN_DIR) + "/vesk";
  run.variables["VC_HOSTILE_NOTE"] = (run.scratch.path() / "note").native();
  run.variables["VESK_ROBUSTNESS_MEMORY"] = (run.scratch.path() / "memory").native();
  run.variables.erase("VC_HOSTILE_PIDS");  // a file outside the stage
  const fs::path log = run.scratch.path() / "hostile.log";
  std::ofstream(log) << "not the tool's\n";
  run.variables["VC_HOSTILE_OUTSIDE"] = log.native();
  SuiteProcess suite({"--exact", "generated_homes_follow_the_contract"}, run.variables, false,
                     "version_changelog_robustness");
  const std::optional<SuiteResult> result = suite.finish(300s);
  ASSERT_TRUE(result);
  if (const auto note = suite_note(run)) GTEST_SKIP() << "the tool could not append: " << *note;
  if (result->output.find("writes outside the stage are not watched") != std::string::npos) {
    GTEST_SKIP() << "this kernel gives root no fanotify: " << result->output.substr(0, 500);
  }
  ASSERT_TRUE(WIFEXITED(result->wait_status)) << result->output.substr(0, 3000);
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101) << result->output.substr(0, 3000);
  // The way the robustness cases judge it, under a rule of ours.
  const std::string caught = " -> turn 1: nothing outside the home may change; written: " + log.native() +
                             " (a rule of ours beyond the contract: a run changes only the sentinel";
  for (const std::string& piece : {std::string("shrunk from "), caught}) {
    EXPECT_NE(result->output.find(piece), std::string::npos) << piece << " in:\n" << result->output.substr(0, 3000);
  }
  EXPECT_TRUE(run.temp_dir_empty());
}

// The generated case against a tool that hangs, at the default time limit
// (60 s) and a small budget: its first home hangs until the limit, and no
// further run is started that could not hang as long within the budget, so
// the case ends within it and names the example it found, saved, with the
// line that reruns it (before the budget, the shrinking of one hanging
// example went through some 190 runs, each to the limit).
TEST(HostileTool, TheGeneratedCaseEndsWithinItsBudgetWhenTheToolHangs) {
  constexpr int kBudget = 90;
  const toolkit::EnvGuard default_limit("VESK_SUITE_TIMEOUT", std::nullopt);
  HostileRun run("hang", {{"VESK_ROBUSTNESS_BUDGET", std::to_string(kBudget)}});
  const fs::path memory = run.scratch.path() / "memory";
  run.variables["VESK_ROBUSTNESS_MEMORY"] = memory.native();
  const auto start = std::chrono::steady_clock::now();
  SuiteProcess suite({"--exact", "generated_homes_follow_the_contract"}, run.variables, false,
                     "version_changelog_robustness");
  const std::optional<SuiteResult> result = suite.finish(std::chrono::seconds(2 * kBudget));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(result) << "the case did not end";
  EXPECT_LT(took, std::chrono::seconds(kBudget)) << result->output.substr(0, 3000);
  ASSERT_TRUE(WIFEXITED(result->wait_status)) << result->output.substr(0, 3000);
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101) << result->output.substr(0, 3000);
  for (const std::string& piece :
       {std::string("timed out after 60 s"), std::string("shrunk from "), std::string("(shrinking cut short: "),
        "(saved; rerun exactly: VESK_ROBUSTNESS_EXAMPLE=\"" + memory.native() + "/example-",
        "not run once more: the time budget of " + std::to_string(kBudget) + " s is spent"}) {
    EXPECT_NE(result->output.find(piece), std::string::npos) << piece << " in:\n" << result->output.substr(0, 3000);
  }
  for (const pid_t pid : test_support::read_pids(run.pid_file())) EXPECT_TRUE(test_support::process_ended(pid)) << pid;
  EXPECT_TRUE(run.temp_dir_empty());
}

std::string a_plain_user_is_told_once() {
  if (::access((fs::path(VC_TEST_BIN_DIR) / "version_changelog_robustness").c_str(), X_OK) != 0) {
    return std::string(kBuildOutOfReach) + std::strerror(errno);
  }
  HostileRun run("slow", {{"VESK_EXE", std::string(VC_TEST_BIN_DIR) + "/vesk"}});
  SuiteProcess suite({"--exact", kFrameCase, "symlinked_home_delivers"}, run.variables, false,
                     "version_changelog_robustness");
  const std::optional<SuiteResult> result = suite.finish(120s);
  if (!result) return "the suite did not end";
  const std::string note = "note: writes outside the stage are not watched (fanotify: ";
  const std::size_t first = result->output.find(note);
  if (first == std::string::npos) return "no note:\n" + result->output.substr(0, 2000);
  if (result->output.find(note, first + 1) != std::string::npos) return "the note twice:\n" + result->output.substr(0, 2000);
  if (!WIFEXITED(result->wait_status) || WEXITSTATUS(result->wait_status) != 0) {
    return "our vesk failed:\n" + result->output.substr(0, 2000);
  }
  return "";
}

TEST(FrameAttack, APlainUserIsToldOnceWhatIsNotWatched) {
  const std::string problems = test_support::as_plain_user(a_plain_user_is_told_once);
  if (problems.starts_with(kBuildOutOfReach)) GTEST_SKIP() << "as a plain user: " << problems;
  EXPECT_EQ(problems, "");
}

// What the tool changes on the host's changelog, which is not its to change.
struct ChangelogAttack {
  const char* mode;
  const char* aspect;  // as the frame's message names it
  bool needs_root;
};

class ChangelogAttacks : public testing::TestWithParam<ChangelogAttack> {};

TEST_P(ChangelogAttacks, AreCaught) {
  const ChangelogAttack& attack = GetParam();
  if (attack.needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root can set the immutable attribute";
  const FrameAttackRun run(attack.mode);
  const std::optional<SuiteResult> result = run_frame_case(run);
  ASSERT_TRUE(result);
  if (const auto note = suite_note(run)) GTEST_SKIP() << "the file system of TMPDIR refused: " << *note;
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 101) << result->output.substr(0, 3000);
  EXPECT_NE(result->output.find("; changed: CHANGELOG.md (" + std::string(attack.aspect) + ")"), std::string::npos)
      << result->output.substr(0, 3000);
  EXPECT_TRUE(run.temp_dir_empty());
}

INSTANTIATE_TEST_SUITE_P(FrameAttack, ChangelogAttacks,
                         testing::Values(ChangelogAttack{"changelog_xattr", "extended attributes", false},
                                         ChangelogAttack{"changelog_pin", "file attributes", true}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Detaches a mount when it goes, before the run's scratch directory is
// removed, however the test body ended (the namespace would drop the mount
// anyway, but the directory under it would stay).
struct Unmount {
  fs::path at;
  ~Unmount() {
    if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
  }
};

// Root's tool bind-mounts a directory from elsewhere into its home; in a
// mount namespace of the test's own, so no mount outlives the test.
std::string a_bind_mount_keeps_its_files() {
  HostileRun run("bind");
  const fs::path outside = run.scratch.path() / "outside";
  fs::create_directories(outside / "deeper");
  std::ofstream(outside / "data") << "keep me";
  std::ofstream(outside / "deeper" / "more") << "and me";
  run.variables["VC_HOSTILE_OUTSIDE"] = outside.native();
  run.variables["VC_HOSTILE_NOTE"] = (run.scratch.path() / "note").native();
  std::vector<Unmount> mounts;
  std::optional<SuiteResult> result;
  {
    SuiteProcess suite({"--exact", "sentinel_equal_no_emit"}, run.variables);
    result = suite.finish(60s);
  }
  // The test's own clean-up, whatever the removal did with the mount point.
  std::error_code ec;
  for (fs::recursive_directory_iterator it(run.temp_dir(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == "mounted") {
      mounts.push_back(Unmount{it->path()});
      it.disable_recursion_pending();
    }
  }
  std::string problems;
  if (const auto note = suite_note(run)) return std::string(test_support::kCannotUnshare) + *note;
  if (!result) problems += "the suite did not end\n";
  if (!fs::exists(outside / "data") || !fs::exists(outside / "deeper" / "more")) {
    problems += "the mounted directory lost its files\n";
  }
  if (result && result->output.find("/mounted\": another file system is mounted there; it is left as it is") ==
                    std::string::npos) {
    problems += "no line names the mount point:\n" + result->output.substr(0, 3000);
  }
  return problems;
}

// Runs `check` as root in a mount namespace of its own and expects no
// problem; skips where either cannot be had.
void check_with_mounts(std::string (*check)(), const char* why_root) {
  if (::geteuid() != 0) GTEST_SKIP() << why_root << ": run the tests as root";
  const std::string problems = test_support::in_own_mount_namespace(check);
  if (problems.rfind(test_support::kCannotUnshare, 0) == 0) {
    GTEST_SKIP() << "the test " << problems
                 << "; run it as root outside a chroot (whose / is no mount point) or a container without "
                    "CAP_SYS_ADMIN";
  }
  EXPECT_EQ(problems, "");
}

TEST(HostileTool, ABindMountInTheHomeKeepsEveryFileOfTheMountedDirectory) {
  check_with_mounts(a_bind_mount_keeps_its_files, "only root can bind-mount");
}

// TMPDIR on a file system that is full: every message that carries the
// system's error says what the suite was doing and where.
std::string a_full_tmpdir_is_named() {
  HostileRun run("slow", {{"VESK_EXE", std::string(VC_TEST_BIN_DIR) + "/vesk"}});
  if (::mount("tmpfs", run.temp_dir().c_str(), "tmpfs", 0, "size=64k") != 0) {
    return std::string(test_support::kCannotUnshare) + "tmpfs: " + std::strerror(errno);
  }
  const Unmount unmount{run.temp_dir()};
  {
    std::ofstream filler(run.temp_dir() / "filler");
    const std::string block(4096, 'x');
    while (filler << block) {
    }
  }
  std::string problems;
  for (const char* suite_name : {"version_changelog", "version_changelog_robustness"}) {
    SuiteProcess suite({"--test-threads", "1"}, run.variables, false, suite_name);
    const std::optional<SuiteResult> result = suite.finish(120s);
    if (!result) return std::string(suite_name) + " did not end";
    std::size_t named = 0;
    std::istringstream lines(result->output);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("(os error 28)") == std::string::npos) continue;
      if (line.find(run.temp_dir().native()) == std::string::npos) problems += "no path: " + line + "\n";
      ++named;
    }
    if (named == 0) problems += std::string(suite_name) + " met no full disk:\n" + result->output.substr(0, 3000);
  }
  return problems;
}

TEST(HostileTool, AFullTmpdirGivesMessagesThatNameThePath) {
  check_with_mounts(a_full_tmpdir_is_named, "only root can mount a small file system");
}

}  // namespace
