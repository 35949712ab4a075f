// The suite against small broken tools: what a failed case shows of its tool
// runs, where the JUnit report points, and the replay scripts --keep-failed
// leaves, run by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scenarios/registry.h"
#include "suite/home_dir.h"
#include "toolkit/quote_bytes.h"
#include "runner/run.h"
#include "tool/run.h"
#include "runner/tool_command.h"
#include "tool/commands.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kBin = VC_TEST_BIN_DIR;
const fs::path kSource = VC_SOURCE_DIR;

constexpr std::string_view kBareStatus = "assertion failed: output.status.success()";

// A scratch directory: the broken tools and the suite's TMPDIR, so every home,
// kept home and replay copy lands inside it and goes with it.
class Scratch {
 public:
  Scratch() { fs::create_directory(tmp()); }
  fs::path tmp() const { return dir_.path() / "tmp"; }

  fs::path tool(std::string_view name, std::string_view body) const {
    const fs::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\nulimit -c 0\n" << body;
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

 private:
  suite::HomeDir dir_;
};

struct SuiteRun {
  runner::ToolOutput output;
  std::string out() const { return output.stdout_bytes; }
};

constexpr std::string_view kSixteen = "version_changelog";
constexpr std::string_view kRobustness = "version_changelog_robustness";

// A suite (the sixteen unless named) from the project root against `tool`,
// with VESK_SESSION_ID set in its own environment so that the command's
// removal of it shows.
SuiteRun run_suite(const Scratch& scratch, const fs::path& tool, std::vector<std::string> arguments,
                   const std::map<std::string, std::string>& environment = {}, std::string_view suite = kSixteen) {
  runner::ToolCommand command(kBin / suite);
  for (const std::string& argument : arguments) command.arg(argument);
  command.arg("--color").arg("never");
  command.env(tool::kToolPathVariable, tool)
      .env("VESK_REAL", kBin / "vesk")
      .env("TMPDIR", scratch.tmp())
      .env("VESK_SESSION_ID", "outer-session");
  for (const auto& [name, value] : environment) command.env(name, std::string_view(value));
  return {tool::run(command, "suite run", 120s)};
}

// The "---- NAME stdout ----" block of a case, up to the blank line after it.
std::string block_of(const std::string& report, std::string_view name) {
  const std::string header = "---- " + std::string(name) + " stdout ----\n";
  const std::size_t start = report.find(header);
  if (start == std::string::npos) return {};
  const std::size_t end = report.find("\n\n", start);
  return report.substr(start + header.size(), end == std::string::npos ? std::string::npos : end + 1 - start - header.size());
}

std::vector<fs::path> replay_scripts(const std::string& block) {
  std::vector<fs::path> scripts;
  static const std::regex line("replay script: ([^\n]+)\n");
  for (std::sregex_iterator it(block.begin(), block.end(), line), end; it != end; ++it) scripts.emplace_back((*it)[1].str());
  return scripts;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool contains(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

// ---------------------------------------------------------------------------
// The record in a failed case's output.

struct RecordCase {
  const char* name;
  const char* body;
  const char* timeout;      // VESK_SUITE_TIMEOUT
  const char* status;       // in words
  const char* stdout_line;  // as the record shows it
  std::string message;      // the message line, byte for byte as before
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class FailureRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(FailureRecord, ShowsTheRunAndLeavesTheMessageAsItWas) {
  const RecordCase& c = GetParam();
  Scratch scratch;
  const fs::path tool = scratch.tool(c.name, c.body);
  const SuiteRun run = run_suite(scratch, tool, {"--exact", "sentinel_equal_no_emit"}, {{"VESK_SUITE_TIMEOUT", c.timeout}});
  const std::string block = block_of(run.out(), "sentinel_equal_no_emit");
  ASSERT_FALSE(block.empty()) << run.out();

  EXPECT_TRUE(block.starts_with(std::string("tool run 1: ") + c.status + " (wall time ")) << block;
  EXPECT_TRUE(contains(block, "\n  argv: " + toolkit::quoted_bytes(tool.native()) + " \"hook-idle\"\n")) << block;
  EXPECT_TRUE(contains(block, "\n  cwd: " + toolkit::quoted_bytes(fs::current_path().native()) + "\n")) << block;
  EXPECT_TRUE(contains(block, "\n  env set: TAV_OVERRIDE_PKG_VERSION=\"1.10.10\"\n")) << block;
  EXPECT_TRUE(contains(block, "\n  env set: TAV_HOME=\"" + scratch.tmp().native() + "/version_changelog-")) << block;
  EXPECT_TRUE(contains(block, "\n  env removed: VESK_SESSION_ID\n")) << block;
  EXPECT_FALSE(contains(block, "env set: PATH=")) << "unchanged variables are not shown\n" << block;
  EXPECT_TRUE(contains(block, "\n  stdin: \"{\\\"session_id\\\":\\\"test-session\\\"}\" (29 bytes)\n")) << block;
  EXPECT_TRUE(contains(block, std::string("\n  stdout: ") + c.stdout_line + "\n")) << block;
  // The record comes first; the message follows it, whole and unchanged.
  EXPECT_TRUE(block.ends_with("\n  stderr: \"\" (0 bytes)\n" + c.message + "\n")) << block;
}

const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    BrokenTools, FailureRecord,
    testing::Values(
        RecordCase{"exits_3", "exit 3\n", "60", "exit code 3", "\"\" (0 bytes)", std::string(kBareStatus)},
        RecordCase{"sigsegv", "kill -SEGV $$\n", "60", "signal 11 (SIGSEGV)", "\"\" (0 bytes)",
                   std::string(kBareStatus)},
        RecordCase{"bytes_not_utf8", "printf '\\377\\376\\000'\n", "60", "exit code 0", "\"\\xff\\xfe\\0\" (3 bytes)",
                   "match must produce no stdout (hotfix-260517-6om); got: \xEF\xBF\xBD\xEF\xBF\xBD" + kNul},
        RecordCase{"never_exits", "printf 'late'\nexec sleep 30\n", "1", "timed out after 1 s", "\"late\" (4 bytes)",
                   "vesk hook-idle subprocess: timed out after 1 s"}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(FailureRecord, ALongStreamIsCutAfterFourKibibytesWithItsLength) {
  Scratch scratch;
  const fs::path tool = scratch.tool("long", "head -c 10000 /dev/zero | tr '\\0' x\nexit 3\n");
  const std::string block = block_of(run_suite(scratch, tool, {"--exact", "sentinel_equal_no_emit"}).out(),
                                     "sentinel_equal_no_emit");
  EXPECT_TRUE(contains(block, "\n  stdout: \"" + std::string(4096, 'x') + "\" (first 4096 of 10000 bytes)\n")) << block;
}

TEST(FailureRecord, APassingCaseShowsItsRunsOnlyWhenAskedToAndNocapturePrintsThemAtOnce) {
  Scratch scratch;
  const fs::path vesk = kBin / "vesk";
  const SuiteRun quiet = run_suite(scratch, vesk, {"--exact", "sentinel_equal_no_emit"});
  EXPECT_EQ(quiet.output.exit_code(), 0) << quiet.out();
  EXPECT_FALSE(contains(quiet.out(), "tool run 1")) << quiet.out();

  const SuiteRun shown = run_suite(scratch, vesk, {"--exact", "sentinel_equal_no_emit", "--show-output"});
  EXPECT_TRUE(block_of(shown.out(), "sentinel_equal_no_emit").starts_with("tool run 1: exit code 0 (wall time "))
      << shown.out();

  const SuiteRun live = run_suite(scratch, vesk, {"--exact", "sentinel_equal_no_emit", "--nocapture"});
  EXPECT_TRUE(live.output.stderr_bytes.starts_with("tool run 1: exit code 0 (wall time ")) << live.output.stderr_bytes;
  EXPECT_FALSE(contains(live.out(), "tool run 1")) << live.out();
}

// ---------------------------------------------------------------------------
// The JUnit report.

TEST(FailureJunit, EachTestcasePointsToItsScenarioFunctionAndTheFailureHoldsTheRecord) {
  Scratch scratch;
  const fs::path tool = scratch.tool("exits_3", "exit 3\n");
  const fs::path report = scratch.tmp() / "report.xml";
  run_suite(scratch, tool, {"--junit", report.native()});
  const std::string xml = read_file(report);

  static const std::regex testcase("<testcase name=\"([a-z0-9_]+)\" classname=\"version_changelog\" "
                                   "file=\"(scenarios/[a-z_]+\\.cpp)\" line=\"([0-9]+)\"");
  std::vector<std::string> cases;
  for (std::sregex_iterator it(xml.begin(), xml.end(), testcase), end; it != end; ++it) {
    cases.push_back((*it)[1].str());
    std::ifstream source(kSource / (*it)[2].str());
    std::string line;
    for (int n = std::stoi((*it)[3].str()); n > 0 && std::getline(source, line); --n) {
    }
    EXPECT_EQ(line, "void " + (*it)[1].str() + "() {") << (*it)[2] << ":" << (*it)[3];
  }
  // One testcase per registered scenario, in registry order.
  std::vector<std::string> registered;
  for (const suite::Trial& trial : scenarios::registry()) registered.emplace_back(trial.name);
  EXPECT_EQ(cases, registered) << xml;
  EXPECT_TRUE(contains(xml, "<failure type=\"failure\" message=\"assertion failed: output.status.success()\">"
                            "assertion failed: output.status.success()&#10;&#10;tool run 1: exit code 3 (wall time "))
      << xml;
}

// ---------------------------------------------------------------------------
// Replay.

struct ReplayRun {
  std::string out;
  std::string err;
  std::optional<int> exit_code;
};

ReplayRun replay(const fs::path& script) {
  const runner::ToolOutput output = tool::run(runner::ToolCommand(script), "replay", 60s);
  return {output.stdout_bytes, output.stderr_bytes, output.exit_code()};
}

// Runs real vesk in between, so the run depends on the home it starts in; the
// starting sentinel on standard output shows which home that was.
constexpr const char* kWrapsVesk =
    "cat \"$TAV_HOME/last-seen-version.json\" 2>/dev/null\n"
    "printf '\\377\\000'\n"
    "\"$VESK_REAL\" \"$@\"\n";

// Takes a perch whose owner is not alive for stale and drops it, as a tool
// may, then names on standard output the perches it kept: a replay that does
// not keep the owner alive shows none.
constexpr const char* kChecksOwners =
    "for perch in \"$TAV_HOME\"/veskery/*/; do\n"
    "  owner=$(sed -n 's/.*\"pid\":\\([0-9]*\\).*/\\1/p' \"$perch/info.json\" 2>/dev/null)\n"
    "  kill -0 \"${owner:-none}\" 2>/dev/null || rm -rf \"$perch\"\n"
    "done\n"
    "printf 'kept:'; ls \"$TAV_HOME/veskery\" 2>/dev/null | tr '\\n' ' '\n"
    "\"$VESK_REAL\" \"$@\"\n";

// One failing scenario of each group.
const std::vector<std::string> kOnePerGroup = {
    "sentinel_equal_no_emit",                  "single_step_mismatch_emits_block",
    "block_reason_matches_reference_invariants", "no_perch_skips_emission",
    "version_remind_rollback_round_trip",        "vesk_message_lands_on_self_perch_spool"};
// Those that judge standard output: the others pass a tool that only prints.
const std::vector<std::string> kJudgeOutput = {"sentinel_equal_no_emit", "single_step_mismatch_emits_block",
                                               "block_reason_matches_reference_invariants", "no_perch_skips_emission"};
// With a perch of the session, one a live pair.
const std::vector<std::string> kWithPerches = {"single_step_mismatch_emits_block",
                                               "echo_commune_does_not_spawn_when_version_block_fires"};
const std::vector<std::string> kOneRobustnessCase = {"missing_changelog_counts_at_least_one_step"};

struct ReplayCase {
  const char* name;
  std::string body;
  const char* timeout;
  const char* status;
  int exit_code;  // of the script
  std::vector<std::string> scenarios = kOnePerGroup;
  std::vector<std::string> robustness_cases = kOneRobustnessCase;
  bool names_owner = false;  // the replay's first line says whom the descriptors name now
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

// "replay: WORDS (recorded: WORDS)": the status in the suite's words, now and in the run.
bool status_as_recorded(const std::string& err) {
  static const std::regex line("(^|\n)replay: ([^\n]*) \\(recorded: \\2\\)\n");
  return std::regex_search(err, line);
}

void expect_replays_as_recorded(const ReplayCase& c, const std::string& report, const std::string& name) {
  SCOPED_TRACE(name);
  const std::string block = block_of(report, name);
  const std::vector<fs::path> scripts = replay_scripts(block);
  ASSERT_FALSE(scripts.empty()) << report;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const fs::path& script = scripts[i];
    const std::string recorded = read_file(script.parent_path() / "stdout");
    const std::string number = std::to_string(i + 1);
    // The record shows the same bytes as the file the script sits beside.
    EXPECT_TRUE(contains(block, "tool run " + number + ": ")) << block;
    EXPECT_TRUE(contains(block, "  stdout: " + toolkit::quoted_bytes(recorded) + " (")) << block;
    // Twice: each replay starts from a fresh copy of the same home.
    for (int round = 0; round < 2; ++round) {
      const ReplayRun replayed = replay(script);
      EXPECT_EQ(replayed.out, recorded) << script;
      EXPECT_TRUE(status_as_recorded(replayed.err)) << replayed.err;
      if (c.names_owner) {
        EXPECT_TRUE(replayed.err.starts_with("replay: the owner pid ")) << replayed.err;
        EXPECT_TRUE(contains(replayed.err.substr(0, replayed.err.find('\n')), "(this replay's, alive while the tool runs)"))
            << replayed.err;
      }
      if (i + 1 == scripts.size()) {  // the run that failed the case
        EXPECT_EQ(replayed.exit_code, c.exit_code) << replayed.err;
        EXPECT_TRUE(contains(replayed.err, std::string("replay: ") + c.status + " (recorded: " + c.status + ")\n"))
            << replayed.err;
      }
    }
  }
}

class Replay : public testing::TestWithParam<ReplayCase> {};

TEST_P(Replay, EachScriptOfBothSuitesReproducesTheStatusAndTheStandardOutputOfItsRun) {
  const ReplayCase& c = GetParam();
  Scratch scratch;
  const fs::path tool = scratch.tool(c.name, c.body);
  for (const auto& [suite, names] : {std::pair{kSixteen, c.scenarios}, std::pair{kRobustness, c.robustness_cases}}) {
    if (names.empty()) continue;
    std::vector<std::string> arguments = {"--keep-failed", "--exact"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const SuiteRun run = run_suite(scratch, tool, arguments, {{"VESK_SUITE_TIMEOUT", c.timeout}}, suite);
    EXPECT_EQ(run.output.exit_code(), 101) << run.out();
    for (const std::string& name : names) expect_replays_as_recorded(c, run.out(), name);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BrokenTools, Replay,
    testing::Values(ReplayCase{"exits_3", std::string(kWrapsVesk) + "exit 3\n", "60", "exit code 3", 3},
                    ReplayCase{"sigsegv", std::string(kWrapsVesk) + "kill -SEGV $$\n", "60", "signal 11 (SIGSEGV)",
                               128 + 11},
                    ReplayCase{"stray_output", kWrapsVesk, "60", "exit code 0", 0, kJudgeOutput},
                    ReplayCase{"checks_owners", kChecksOwners, "60", "exit code 0", 0, kWithPerches,
                               kOneRobustnessCase, true},
                    // Each round waits out the limit: one scenario is enough.
                    ReplayCase{"never_exits", std::string(kWrapsVesk) + "exec sleep 30\n", "1", "timed out after 1 s",
                               128 + 9, {"sentinel_equal_no_emit"}, {}}),
    [](const testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

// The one replay of a case failed by a tool that exits 3: its script, and the
// home's own path, where the replay works (the kept home moved aside).
struct KeptReplay {
  fs::path script;
  fs::path home;
};

void keep_one_replay(const Scratch& scratch, KeptReplay& kept_replay) {
  const fs::path tool = scratch.tool("exits_3", "exit 3\n");
  const std::string block =
      block_of(run_suite(scratch, tool, {"--keep-failed", "--exact", "sentinel_equal_no_emit"}).out(),
               "sentinel_equal_no_emit");
  const std::vector<fs::path> scripts = replay_scripts(block);
  ASSERT_EQ(scripts.size(), 1u) << block;
  const fs::path kept = scripts[0].parent_path().parent_path().parent_path();
  ASSERT_TRUE(kept.native().ends_with(".kept")) << kept;
  kept_replay = {scripts[0], kept.native().substr(0, kept.native().size() - 5)};
}

// A directory of the user's at the home's path: the replay refuses to run
// and leaves it as it was.
void expect_users_home_left_alone(const KeptReplay& kept_replay) {
  fs::create_directory(kept_replay.home);
  std::ofstream(kept_replay.home / "mine") << "not the replay's";
  const ReplayRun replayed = replay(kept_replay.script);
  EXPECT_EQ(replayed.exit_code, 125);
  EXPECT_TRUE(contains(replayed.err, "was not made by a replay")) << replayed.err;
  EXPECT_TRUE(fs::exists(kept_replay.home / "mine"));
}

TEST(Replay, AScriptLeavesAloneAHomeThatNoReplayMade) {
  Scratch scratch;
  KeptReplay kept_replay;
  ASSERT_NO_FATAL_FAILURE(keep_one_replay(scratch, kept_replay));
  EXPECT_FALSE(fs::exists(kept_replay.home));
  expect_users_home_left_alone(kept_replay);
}

// A directory made where a removed replay copy stood is the user's, even
// when it got the copy's freed inode back.
TEST(Replay, AScriptLeavesAloneAHomeMadeWhereItsCopyWasRemoved) {
  Scratch scratch;
  KeptReplay kept_replay;
  ASSERT_NO_FATAL_FAILURE(keep_one_replay(scratch, kept_replay));
  ASSERT_EQ(replay(kept_replay.script).exit_code, 3);
  fs::remove_all(kept_replay.home);
  expect_users_home_left_alone(kept_replay);
}

// A relative VESK_EXE is found from the suite's directory, also for a run in
// a working directory of its own (the robustness suite's); so is its replay,
// which runs in that directory.
TEST(Replay, ARelativeToolPathReplaysFromTheRunsOwnWorkingDirectory) {
  Scratch scratch;
  const fs::path tool = fs::relative(scratch.tool("exits_3", "exit 3\n"), fs::current_path());
  ASSERT_TRUE(tool.is_relative()) << tool;
  const SuiteRun run = run_suite(scratch, tool, {"--keep-failed", "--exact", kOneRobustnessCase.front()}, {}, kRobustness);
  const std::vector<fs::path> scripts = replay_scripts(block_of(run.out(), kOneRobustnessCase.front()));
  ASSERT_FALSE(scripts.empty()) << run.out();
  const ReplayRun replayed = replay(scripts.back());
  EXPECT_EQ(replayed.exit_code, 3) << replayed.err;
  EXPECT_TRUE(contains(replayed.err, "replay: exit code 3 (recorded: exit code 3)\n")) << replayed.err;
}

TEST(Replay, APassingCaseUnderKeepFailedLeavesNothingBehind) {
  Scratch scratch;
  const SuiteRun run = run_suite(scratch, kBin / "vesk", {"--keep-failed", "--exact", "version_remind_rollback_round_trip"});
  EXPECT_EQ(run.output.exit_code(), 0) << run.out();
  EXPECT_TRUE(fs::is_empty(scratch.tmp()));
}

}  // namespace
