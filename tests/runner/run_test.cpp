/*
 * Runs real helper programs through runner::run and checks what comes back: exit or signal status,
 * captured bytes, environment, working directory, stream ends and the exact failure text. Most
 * tests build a ToolCommand, hand it to the local run with its 20 s limit and compare the
 * ToolOutput; those about time limits call runner::run with a short limit of their own. The tests
 * on left-over processes learn the pids from a file the helper writes, and so read it only after
 * the run has ended.
 */
#include "runner/run.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/failure_of.h"
#include "tests/support/process_state.h"
#include "toolkit/env_guard.h"
#include "toolkit/failure.h"
#include "suite/home_dir.h"
#include "runner/orphan_reaper.h"
#include "runner/shown_output.h"
#include "runner/stream_capture.h"
#include "tests/support/named_rows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Failures of a run begin with this text, so the expected messages below repeat it before the
// colon.
constexpr std::string_view kMessage = "vesk hook-idle subprocess";

runner::ToolCommand helper(std::initializer_list<std::string_view> arguments) {
  runner::ToolCommand command(fs::path(VC_TEST_BIN_DIR) / "vc_helper_tool");
  for (std::string_view argument : arguments) command.arg(argument);
  return command;
}

// Every run here is bounded, so a fault shows as a failure, not a hang.
runner::ToolOutput run(const runner::ToolCommand& command) { return runner::run(command, kMessage, 20s); }

using test_support::failure_of;
using test_support::PrintTo;
using test_support::process_ended;
using test_support::read_pids;

// Cycles through 26 letters from `first`: pattern('a', 28) is a to z and then "ab". Bytes lost or
// put out of order change the result, which a run of one letter would not show.
std::string pattern(char first, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 26);
  return bytes;
}

// Gives 0 when the file is absent or holds no number. Callers assert a pid above 0 before using
// it, because kill(0, ...) would signal this process's own group.
pid_t read_pid(const fs::path& file) {
  int pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

// Polls every 10 ms, looking at the process before the clock, so one that has already ended passes
// even with a limit of zero.
bool ends_within(pid_t pid, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!process_ended(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(Run, ToolThatExitsWithoutReadingGivesCompleteOutput) {
  // The tool never takes the payload, so writing it cannot complete. That must not count as a
  // failure of the run, nor cost any of the output.
  runner::ToolCommand command = helper({"exit", "3", "out", "err"});
  command.payload(std::string(8 << 20, 'p'));  // far beyond a pipe's buffer
  const runner::ToolOutput output = run(command);
  EXPECT_EQ(output.exit_code(), 3);
  EXPECT_EQ(output.stdout_bytes, "out");
  EXPECT_EQ(output.stderr_bytes, "err");
}

TEST(Run, PayloadArrivesExactlyThenEndOfInput) {
  // The length is given because the text contains a NUL, at which a plain literal would stop:
  // seven bytes of JSON, then NUL, 0xFF and a line feed make 10.
  const std::string payload("{\"a\":1}\0\xFF\n", 10);
  runner::ToolCommand command = helper({"echo"});
  command.payload(payload);
  EXPECT_EQ(run(command).stdout_bytes, payload);
  // Without a payload, standard input is closed at once.
  const runner::ToolOutput output = run(helper({"echo"}));
  EXPECT_TRUE(output.success());
  EXPECT_EQ(output.stdout_bytes, "");
}

TEST(Run, DrainsBothStreamsKeepingTheirFirstBytesAndCountingAll) {
  constexpr std::size_t kSize = 10 << 20;
  // Both streams carry 10 MiB. A runner that read one to its end before the other could block for
  // good, with the tool waiting on the full pipe.
  const runner::ToolOutput output = run(helper({"flood", std::to_string(kSize)}));
  EXPECT_TRUE(output.success());
  // Compared inside EXPECT_TRUE so that a failure prints the size and not the bytes themselves.
  EXPECT_TRUE(output.stdout_bytes == pattern('a', runner::kKeptBytes)) << output.stdout_bytes.size() << " bytes";
  EXPECT_TRUE(output.stderr_bytes == pattern('A', runner::kKeptBytes)) << output.stderr_bytes.size() << " bytes";
  EXPECT_EQ(output.stdout_total(), kSize);
  EXPECT_EQ(output.stderr_total(), kSize);
  // The count is taken from the whole stream, not from the kept part: total less kShownBytes. The
  // three bytes before it are an ellipsis in UTF-8.
  EXPECT_EQ(output.stdout_shown(), pattern('a', runner::kShownBytes) + "\xE2\x80\xA6 (" +
                                       std::to_string(kSize - runner::kShownBytes) + " more bytes)");
}

// The quiet test judges every byte, not only the kept ones.
TEST(Run, QuietTestSeesALetterFarBeyondTheKeptPart) {
  const std::string blank = std::to_string(10'000'000);
  EXPECT_TRUE(run(helper({"blank", blank})).stdout_quiet());
  const runner::ToolOutput output = run(helper({"blank", blank, "x"}));
  EXPECT_FALSE(output.stdout_quiet());
  EXPECT_EQ(output.stdout_total(), 10'000'001u);
  // The kept part is blank in both runs, so the differing answers of stdout_quiet can only come
  // from bytes that were not kept.
  EXPECT_EQ(output.stdout_bytes, std::string(runner::kKeptBytes, ' '));
}

TEST(Run, SignalDeathHasNoExitCode) {
  for (const auto& [signal_number, text] : {std::pair{SIGKILL, "signal: 9 (SIGKILL)"},
                                            std::pair{SIGTERM, "signal: 15 (SIGTERM)"}}) {
    const runner::ToolOutput output = run(helper({"signal", std::to_string(signal_number)}));
    EXPECT_FALSE(output.success());
    // A process killed by a signal has no exit code, and an empty optional keeps that apart from
    // code 0.
    EXPECT_EQ(output.exit_code(), std::nullopt);
    EXPECT_EQ(output.status_text(), text);
  }
}

TEST(Run, ArgumentsArriveAsGivenWithoutAShell) {
  const std::string arguments[] = {"two words", "\"double\" 'single'", "", "$HOME *", "line\nbreak", "a\\b;c|d"};
  runner::ToolCommand command = helper({"args"});
  std::string expected;
  for (const std::string& argument : arguments) {
    command.arg(argument);
    // The helper ends each argument with a NUL, so an empty argument and one with a line break
    // still show where they begin and end.
    expected += argument + '\0';
  }
  EXPECT_EQ(run(command).stdout_bytes, expected);
}

// One row: `change` edits the command before the run, and `seen` is what the helper then prints
// for the variable, "<unset>" if it has none.
struct EnvCase {
  const char* name;
  void (*change)(runner::ToolCommand&);
  std::string seen;
};
using RunEnvironment = test_support::NamedRows<EnvCase>;

TEST_P(RunEnvironment, SuiteEnvironmentWithTheChangesApplied) {
  // Set in the suite's own environment, so the rows can tell an inherited value from a changed
  // one.
  toolkit::EnvGuard in_suite("VC_RUN_TEST_VARIABLE", "from suite");
  runner::ToolCommand command = helper({"env", "VC_RUN_TEST_VARIABLE"});
  GetParam().change(command);
  EXPECT_EQ(run(command).stdout_bytes, GetParam().seen);
}

// The last two rows make the same two changes in opposite order: the later call for a variable
// wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunEnvironment,
    testing::Values(EnvCase{"inherited", [](runner::ToolCommand&) {}, "from suite"},
                    EnvCase{"removed", [](runner::ToolCommand& c) { c.env_remove("VC_RUN_TEST_VARIABLE"); }, "<unset>"},
                    EnvCase{"set", [](runner::ToolCommand& c) { c.env("VC_RUN_TEST_VARIABLE", "set"); }, "set"},
                    EnvCase{"set_after_removal",
                            [](runner::ToolCommand& c) { c.env_remove("VC_RUN_TEST_VARIABLE").env("VC_RUN_TEST_VARIABLE", "1"); },
                            "1"},
                    EnvCase{"removal_after_set",
                            [](runner::ToolCommand& c) { c.env("VC_RUN_TEST_VARIABLE", "1").env_remove("VC_RUN_TEST_VARIABLE"); },
                            "<unset>"}),
    test_support::row_name);

TEST(Run, ToolStartsWithDefaultUnblockedSigpipe) {
  // An ignored signal and a blocked signal mask both survive exec. The test sets both up in this
  // process, so the tool sees the default only if the runner resets them in the child.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  sigset_t blocked;
  sigset_t previous_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGPIPE);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask), 0);
  // Kept in a variable so that the signal state is put back before the result is judged.
  const std::string seen = run(helper({"sigpipe"})).stdout_bytes;
  ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  ::sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(seen, "default unblocked");
}

TEST(Run, StartFailureCarriesTheCallersMessageAndTheSystemError) {
  EXPECT_EQ(failure_of([] { run(runner::ToolCommand("/nonexistent/vesk")); }),
            "vesk hook-idle subprocess: No such file or directory (os error 2)");
  runner::ToolCommand command = helper({"args"});
  // The explicit length keeps the NUL inside the argument. The system takes arguments as
  // NUL-terminated strings and could only pass "a", so the run is refused with EINVAL instead of
  // starting with a shortened argument.
  command.arg(std::string_view("a\0b", 3));
  EXPECT_EQ(failure_of([&] { runner::run(command, "vesk version-remind subprocess", 20s); }),
            "vesk version-remind subprocess: Invalid argument (os error 22)");
}

// A stream the command gives otherwise than as a pipe: closed in the tool,
// or a pipe nobody reads, where a write raises SIGPIPE.
TEST(Run, StreamsClosedOrWithoutAReader) {
  // The helper's report is read from a stream that is still open: standard error here and while
  // standard output is closed, standard output once standard error is closed.
  EXPECT_EQ(run(helper({"fds"})).stderr_bytes, "0 open 1 open 2 open");
  EXPECT_EQ(run(helper({"fds"}).input_end(runner::InputEnd::closed)).stderr_bytes, "0 closed 1 open 2 open");
  const runner::ToolOutput no_stdout = run(helper({"fds"}).output_end(runner::OutputEnd::closed));
  EXPECT_EQ(no_stdout.stderr_bytes, "0 open 1 closed 2 open");
  EXPECT_EQ(no_stdout.stdout_bytes, "");
  EXPECT_EQ(run(helper({"fds"}).errors_end(runner::OutputEnd::closed)).stdout_bytes, "0 open 1 open 2 closed");
  const runner::ToolOutput unread = run(helper({"exit", "0", "out"}).output_end(runner::OutputEnd::reader_gone));
  EXPECT_EQ(unread.status_text(), "signal: 13 (SIGPIPE)");
  EXPECT_EQ(unread.stdout_bytes, "");
  EXPECT_EQ(run(helper({"exit", "0", "out", "err"}).errors_end(runner::OutputEnd::reader_gone)).status_text(),
            "signal: 13 (SIGPIPE)");
  // Only the changed ends are named, and in stream order although the calls came the other way
  // round; standard output, left as a pipe, is not mentioned.
  EXPECT_EQ(helper({}).errors_end(runner::OutputEnd::reader_gone).input_end(runner::InputEnd::closed).stream_words(),
            "standard input closed, standard error a pipe whose reader is gone");
}

// Held open, the tool reads the payload but no end of input while it runs.
TEST(Run, AHeldOpenInputGivesThePayloadAndNoEnd) {
  runner::ToolCommand command = helper({"echo"});
  command.payload("{}").input_end(runner::InputEnd::held_open);
  // echo waits for an end of input that never comes, so the time limit is what ends this run.
  EXPECT_EQ(failure_of([&] { runner::run(command, kMessage, 1s); }), "vesk hook-idle subprocess: timed out after 1 s");
  runner::ToolCommand exits = helper({"exit", "0", "out"});
  exits.payload("{}").input_end(runner::InputEnd::held_open);
  EXPECT_EQ(run(exits).stdout_bytes, "out") << "a tool that exits is not held";
}

// The helper in `mode` writes the pid of a process it started to MODE.pid
// and outlives `limit`: the run must fail with `message`. The pid, or 0.
pid_t pid_left_by_a_timed_out_run(std::string_view mode, std::chrono::milliseconds limit, std::string_view message) {
  // Has to outlive the run, as the pid file inside it is read afterwards.
  const suite::HomeDir dir;
  const fs::path pid_file = dir.path() / (std::string(mode) + ".pid");
  EXPECT_EQ(failure_of([&] { runner::run(helper({mode, pid_file.native()}), kMessage, limit); }), message);
  return read_pid(pid_file);
}

TEST(RunTimeLimit, KillsTheWholeGroup) {
  const pid_t grandchild =
      pid_left_by_a_timed_out_run("grandchild", 1s, "vesk hook-idle subprocess: timed out after 1 s");
  ASSERT_GT(grandchild, 0);
  // Waits instead of checking once, since a killed process may take a moment to disappear after
  // the run has returned.
  EXPECT_TRUE(ends_within(grandchild, 10s));
}

// The mode and the pid file travel in environment variables, not as arguments.
runner::ToolCommand hostile(const char* mode, const fs::path& pid_file) {
  runner::ToolCommand command(fs::path(VC_TEST_BIN_DIR) / "vc_hostile_tool");
  command.env("VC_HOSTILE_MODE", mode).env("VC_HOSTILE_PIDS", pid_file);
  return command;
}

// The tool exits at once and leaves four sleepers with the pipes closed: in
// its group, out of it by setsid, a child of that one, and a daemon whose
// parent has exited. None outlives the
// run in a process that adopts orphans, as the suite does.
TEST(RunEnd, NothingTheToolStartedOutlivesTheRun) {
  // Must come before the run: a process whose parent has exited would otherwise pass to another
  // process, out of this one's reach.
  runner::adopt_orphans();
  const suite::HomeDir dir;
  const fs::path pid_file = dir.path() / "pids";
  const runner::ToolOutput output = run(hostile("survivors", pid_file));
  EXPECT_TRUE(output.success());
  const std::vector<pid_t> pids = read_pids(pid_file);
  ASSERT_EQ(pids.size(), 5u);  // the tool and its four
  // Checked once, without ends_within: the processes have to be gone by the time run returns.
  for (const pid_t pid : pids) EXPECT_TRUE(process_ended(pid)) << pid;
}

TEST(RunTimeLimit, AProcessLeftHoldingTheOutputIsNamedNotTheTool) {
  runner::adopt_orphans();
  const suite::HomeDir dir;
  const fs::path pid_file = dir.path() / "pids";
  // The tool itself ended with status 0, so a bare "timed out" would blame the wrong process. The
  // message gives the tool's status and says that something it left behind kept the output open.
  EXPECT_EQ(failure_of([&] { runner::run(hostile("holder", pid_file), kMessage, 1s); }),
            "vesk hook-idle subprocess: the tool exited (exit status: 0), but a process it left behind still held "
            "its output open after 1 s");
  const std::vector<pid_t> pids = read_pids(pid_file);
  // The tool and the one process it left.
  ASSERT_EQ(pids.size(), 2u);
  for (const pid_t pid : pids) EXPECT_TRUE(process_ended(pid)) << pid;
}

TEST(RunTimeLimit, EndsEvenWhenAProcessOutsideTheGroupHoldsThePipes) {
  // The pipe stays open after the group is killed, so a runner that waited for its end would hang.
  // 1500 ms also shows that a part of a second appears in the message as 1.5 s.
  const pid_t orphan = pid_left_by_a_timed_out_run("orphan", 1500ms, "vesk hook-idle subprocess: timed out after 1.5 s");
  ASSERT_GT(orphan, 0);
  ::kill(orphan, SIGKILL);  // it left the group on purpose, so the run could not
}


}  // namespace

namespace {

TEST(Run, AWorkingDirectoryOfTheCommandsOwnIsWhereTheToolRuns) {
  const suite::HomeDir dir;
  runner::ToolCommand command("/bin/sh");
  command.arg("-c").arg("pwd -P").working_directory(dir.path());
  const runner::ToolOutput output = run(command);
  // pwd -P prints the path with symbolic links resolved, so the expected path is made canonical
  // too; the temporary directory may lie behind a link. The line feed stays because stdout_text
  // does not trim.
  EXPECT_EQ(output.stdout_text(), fs::canonical(dir.path()).native() + "\n");
}

}  // namespace
