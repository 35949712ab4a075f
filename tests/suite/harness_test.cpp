// The harness against its own small registries: never the product's.
#include "suite/harness.h"

#include <signal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/run_observer.h"
#include "suite/case_context.h"
#include "suite/env_lock.h"
#include "suite/home_dir.h"
#include "toolkit/env_guard.h"
#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/interrupt.h"
#include "tests/suite/harness_run.h"
#include "tests/suite/junit_document.h"
#include "tests/support/interrupt_self.h"

namespace {

using suite::ExpectedFailure;
using suite::Trial;

using namespace harness_test;

// What the cases of one registry did; reset by each test.
Log case_log;

void passes() {}
// The message carries markup characters and the byte 0xff, which is not valid UTF-8, so the same
// case shows that the text report prints it raw and that the JUnit report escapes the markup and
// replaces the byte.
void fails() {
  suite::case_write("fail-output\n");
  toolkit::fail("it broke <&\"> \xff");
}
void throws_runtime_error() { throw std::runtime_error("bad thing"); }
// An int does not derive from std::exception and has no what(), so the report can give no message
// and names the thrown type instead.
void throws_int() { throw 7; }
// The text has no newline at its end: --show-output must add one before its next line, while
// --nocapture must pass the text on exactly as written.
void writes_and_passes() { suite::case_write("pass-output"); }

// --- a failure stops nothing, and every kind of throw is reported ---------

constexpr Trial kMixed[] = {
    trial("a_passes", passes),
    trial("b_fails", fails),
    trial("c_throws_runtime_error", throws_runtime_error),
    trial("d_throws_int", throws_int),
    trial("e_passes", passes),
};

// The same expectations hold for one thread and for four, so neither the report's sections nor the
// list of failures may depend on which case finishes first. Three of the five cases fail, and any
// failure turns the exit status into 101.
TEST(Harness, FailuresAreReportedAndDoNotStopTheOthers) {
  for (const char* threads : {"1", "4"}) {
    Outcome r = run(kMixed, {"--test-threads", threads});
    EXPECT_EQ(r.status, 101);
    EXPECT_TRUE(contains(r.out, "\nrunning 5 tests\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "test a_passes ... ok\n"));
    EXPECT_TRUE(contains(r.out, "test b_fails ... FAILED\n"));
    EXPECT_TRUE(contains(r.out, "test c_throws_runtime_error ... FAILED\n"));
    EXPECT_TRUE(contains(r.out, "test d_throws_int ... FAILED\n"));
    EXPECT_TRUE(contains(r.out, "test e_passes ... ok\n"));
    // The captured output comes first and the failure message after it, on a line of its own.
    EXPECT_TRUE(contains(r.out, "---- b_fails stdout ----\nfail-output\nit broke <&\"> \xff\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "---- c_throws_runtime_error stdout ----\n"
                                "panicked with std::runtime_error: bad thing\n"));
    EXPECT_TRUE(contains(r.out, "---- d_throws_int stdout ----\npanicked with an unknown exception (int)\n"));
    EXPECT_TRUE(contains(r.out, "\nfailures:\n    b_fails\n    c_throws_runtime_error\n    d_throws_int\n"));
    // The elapsed time differs from run to run, so just its form is checked: digits, a point and
    // two decimals. The `$` makes the summary and one blank line the very end of the output.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\ntest result: FAILED\\. 2 passed; 3 failed; 0 ignored; "
                                                    "0 measured; 0 filtered out; finished in [0-9]+\\.[0-9]{2}s\n\n$")))
        << r.out;
  }
}

// Tool output may hold NUL bytes; the report must show the message whole.
void fails_with_nul() { toolkit::fail(std::string("got: A\0B", 8)); }
constexpr Trial kNul[] = {trial("nul", fails_with_nul)};

TEST(Harness, FailureMessageKeepsNulBytes) {
  Outcome r = run(kNul, {});
  EXPECT_TRUE(contains(r.out, std::string("---- nul stdout ----\ngot: A\0B\n", 30))) << r.out;
}

// The filter is a substring: "passes" picks a_passes and e_passes, and the three failing cases
// count as filtered out, so they cannot affect the status.
TEST(Harness, AllPassingExitsZero) {
  Outcome r = run(kMixed, {"passes"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "test result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 3 filtered out;"))
      << r.out;
  EXPECT_FALSE(contains(r.out, "failures:"));
}

// --- selection ------------------------------------------------------------

// Registry order is deliberately not name order.
constexpr Trial kNamed[] = {
    trial("zeta", passes),
    trial("alpha", passes),
    trial("alpha_two", passes),
    trial("gamma", passes),
    trial("beta_ignored", passes, {}, true, "needs a network"),
};

// `args` goes to the harness with --list added; `listed` is the whole standard output expected,
// one name a line.
struct SelectionCase {
  std::vector<std::string> args;
  std::string listed;
};

TEST(Harness, FiltersSkipAndExactSelectInRegistryOrder) {
  // Filters and skips match substrings: "eta" skips both zeta and beta_ignored, and "a" occurs in
  // every name, so --skip=a leaves nothing. --exact makes both compare whole names, which is why
  // skipping "alpha" then keeps alpha_two.
  const SelectionCase cases[] = {
      {{}, "zeta\nalpha\nalpha_two\ngamma\nbeta_ignored\n"},
      {{"alpha"}, "alpha\nalpha_two\n"},
      {{"gamma", "alpha"}, "alpha\nalpha_two\ngamma\n"},  // union, registry order
      {{"a_t", "two"}, "alpha_two\n"},                    // a name matched twice is listed once
      {{"--exact", "alpha"}, "alpha\n"},
      {{"--exact", "alph"}, ""},
      {{"--skip", "two"}, "zeta\nalpha\ngamma\nbeta_ignored\n"},
      {{"--skip", "two", "--skip", "eta"}, "alpha\ngamma\n"},
      {{"--skip=a"}, ""},
      {{"--exact", "--skip", "alpha"}, "zeta\nalpha_two\ngamma\nbeta_ignored\n"},
      {{"alpha", "--skip", "two"}, "alpha\n"},
      {{"--ignored"}, "beta_ignored\n"},
      {{"nothing"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // With --list the names are the entire output, so comparing all of it also shows that no run
    // was announced and no summary printed.
    args.push_back("--list");
    Outcome r = run(kNamed, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.listed) << testing::PrintToString(c.args);
  }
}

TEST(Harness, FilterMatchingNothingRunsNothingAndSucceeds) {
  Outcome r = run(kMixed, {"no_such_case"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "\nrunning 0 tests\n"));
  EXPECT_TRUE(contains(r.out, "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 5 filtered out;"))
      << r.out;
}

// An ignored case that is selected counts as ignored, neither passed nor filtered out. Here "beta"
// and "gamma" select two of five cases, giving 1 passed, 1 ignored and 3 filtered out, and the
// status stays 0.
TEST(Harness, IgnoredCasesAreReportedNotRunUnlessAsked) {
  Outcome skipped = run(kNamed, {"beta", "gamma"});
  EXPECT_EQ(skipped.status, 0);
  EXPECT_TRUE(contains(skipped.out, "test beta_ignored ... ignored, needs a network\n")) << skipped.out;
  EXPECT_TRUE(contains(skipped.out, "test result: ok. 1 passed; 0 failed; 1 ignored; 0 measured; 3 filtered out;"));
  Outcome included = run(kNamed, {"beta", "--include-ignored"});
  EXPECT_TRUE(contains(included.out, "test beta_ignored ... ok\n")) << included.out;
}

// --- order ----------------------------------------------------------------

template <int N>
void logs_its_number() {
  // The number is a template parameter because a case function takes no arguments; each instance
  // is a separate function to put in the table. The log has its own mutex, so cases on several
  // threads may add to it.
  case_log.add(std::to_string(N));
}

constexpr Trial kOrdered[] = {
    trial("n0", logs_its_number<0>), trial("n1", logs_its_number<1>), trial("n2", logs_its_number<2>),
    trial("n3", logs_its_number<3>), trial("n4", logs_its_number<4>), trial("n5", logs_its_number<5>),
    trial("n6", logs_its_number<6>), trial("n7", logs_its_number<7>),
};

TEST(Harness, OneThreadRunsAndReportsInRegistryOrder) {
  // Empties the log first, since it is shared by the tests of this program and may hold entries of
  // an earlier one.
  case_log.take();
  Outcome r = run(kOrdered, {"--test-threads", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(case_log.take(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
  std::string lines;
  for (int i = 0; i < 8; ++i) lines += "test n" + std::to_string(i) + " ... ok\n";
  // The result lines are joined to the heading in one piece, so a line out of order or anything
  // printed between them fails the check.
  EXPECT_TRUE(contains(r.out, "running 8 tests\n" + lines)) << r.out;
}

TEST(Harness, ManyThreadsRunEveryCaseOnce) {
  case_log.take();
  Outcome r = run(kOrdered, {"--test-threads", "8"});
  EXPECT_EQ(r.status, 0);
  auto entries = case_log.take();
  // Eight threads may finish in any order, so the entries are sorted before the comparison. A case
  // run twice would still show as a duplicate, and one left out as a gap.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

// --- output capture -------------------------------------------------------

constexpr Trial kOutput[] = {trial("loud_pass", writes_and_passes), trial("loud_fail", fails)};

TEST(Harness, CapturedOutputIsShownForFailuresOnly) {
  Outcome r = run(kOutput, {});
  EXPECT_TRUE(contains(r.out, "fail-output"));
  EXPECT_FALSE(contains(r.out, "pass-output"));
  EXPECT_FALSE(contains(r.out, "successes:"));
  EXPECT_EQ(r.err, "");
}

TEST(Harness, ShowOutputAlsoShowsPasses) {
  Outcome r = run(kOutput, {"--show-output"});
  // The expected text has a newline after pass-output that the case itself did not write. The
  // output block comes first, then a second "successes:" heading with the names.
  EXPECT_TRUE(contains(r.out, "\nsuccesses:\n\n---- loud_pass stdout ----\npass-output\n\nsuccesses:\n    loud_pass\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out, "fail-output"));
}

TEST(Harness, NocaptureSendsOutputStraightToStandardError) {
  // One thread fixes the order of the two writes, so standard error can be compared as a whole.
  Outcome r = run(kOutput, {"--nocapture", "--test-threads", "1"});
  EXPECT_EQ(r.err, "pass-outputfail-output\n");
  EXPECT_FALSE(contains(r.out, "pass-output"));
  EXPECT_FALSE(contains(r.out, "fail-output"));
  // The failure message is not captured output: it stays in the report, now directly under the
  // heading, while fail-output has gone to standard error.
  EXPECT_TRUE(contains(r.out, "---- loud_fail stdout ----\nit broke")) << r.out;
}

TEST(Harness, ColorAlwaysPaintsResults) {
  Outcome r = run(kOutput, {"--color", "always"});
  EXPECT_TRUE(contains(r.out, "test loud_pass ... \x1b[32mok\x1b[0m\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "test loud_fail ... \x1b[31mFAILED\x1b[0m\n"));
  EXPECT_TRUE(contains(r.out, "test result: \x1b[31mFAILED\x1b[0m."));
  EXPECT_FALSE(contains(run(kOutput, {}).out, "\x1b["));  // auto: not a terminal
}

// --- expected failures ----------------------------------------------------

struct ExpectationCase {
  // Handed to trial() together with `function`, to make the single case that the row judges.
  ExpectedFailure expected;
  suite::CaseFunction function;
  // The word expected after "test expecting ... ", which is the verdict after the expectation was
  // applied, not whether the function threw.
  std::string line;
  std::string message;  // empty: the case must pass
};

TEST(Harness, ExpectedFailuresAreJudged) {
  using Mode = ExpectedFailure::Mode;
  // Mode::any accepts every kind of throw, even an int; Mode::containing also needs its text in
  // the message. A case that returns normally fails in both modes with the same message. The last
  // row shows that the text quoted is the reported one, with its "panicked with" prefix, not the
  // bare what().
  const ExpectationCase cases[] = {
      {{Mode::any, nullptr}, fails, "ok", ""},
      {{Mode::any, nullptr}, throws_int, "ok", ""},
      {{Mode::any, nullptr}, passes, "FAILED", "test did not fail as expected\n"},
      {{Mode::containing, "broke"}, fails, "ok", ""},
      {{Mode::containing, "broke"}, passes, "FAILED", "test did not fail as expected\n"},
      {{Mode::containing, "mended"}, throws_runtime_error, "FAILED",
       "failure message did not contain the expected text\n"
       "   message: \"panicked with std::runtime_error: bad thing\"\n"
       "  expected: \"mended\"\n"},
  };
  for (const auto& c : cases) {
    const Trial registry[] = {trial("expecting", c.function, c.expected)};
    Outcome r = run(registry, {});
    EXPECT_TRUE(contains(r.out, "test expecting ... " + c.line + "\n")) << r.out;
    // An expected failure counts as a pass, so the status is 0 exactly when the row names no
    // message.
    EXPECT_EQ(r.status, c.message.empty() ? 0 : 101);
    if (!c.message.empty()) {
      EXPECT_TRUE(contains(r.out, "---- expecting stdout ----\n" + c.message)) << r.out;
    }
  }
}

// --- command line ---------------------------------------------------------

TEST(Harness, BadCommandLinesExitTwoWithAMessage) {
  // Each row holds one mistake: an unknown option, a thread count of zero, one that is no number,
  // a missing value, an unknown colour, a missing path, and two options that exclude each other.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},         {"--test-threads", "0"}, {"--test-threads", "many"}, {"--test-threads"},
      {"--color", "pink"}, {"--junit"},             {"--ignored", "--include-ignored"},
  };
  for (const auto& args : bad) {
    Outcome r = run(kMixed, args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_NE(r.err, "") << testing::PrintToString(args);
    // Empty standard output shows that the command line was refused before any case was announced;
    // the complaint goes to standard error alone.
    EXPECT_EQ(r.out, "") << testing::PrintToString(args);
  }
}

TEST(Harness, HelpExitsZeroAndNamesTheExitStatusesAndTheVariables) {
  Outcome r = run(kMixed, {"--help"});
  EXPECT_EQ(r.status, 0);
  // This line and the two HARNESS_TEST_ names come from the identity that run() passes in, not
  // from the harness's own text.
  EXPECT_TRUE(r.out.starts_with("Runs the harness's own test cases.\n")) << r.out;
  for (const char* piece : {"--test-threads", "--report-tool-time", "--shuffle", "--shard INDEX/TOTAL",
                            "Exit status:\n  0 ", "\n  101 ", "\n  2 ", "\n  128+N ", "Environment:\n",
                            "\n  GTEST_TOTAL_SHARDS ", "\n  TEST_SHARD_INDEX ", "\n  TEST_SHARD_STATUS_FILE ",
                            "\n  TMPDIR ", "\n  HARNESS_TEST_WRAPPER ", "\n  HARNESS_TEST_TIMEOUT "})
    EXPECT_TRUE(contains(r.out, piece)) << piece << "\n" << r.out;
}

// A tool run of `seconds` wall time, told to the harness as the runner tells it.
void tool_run_of(double seconds) {
  // No process starts and no time passes: the observer is told of a start and then of an end with
  // the given seconds. The sums the tests expect are therefore exact, however slow the machine is.
  runner::RunRecord record;
  record.argv = {"tool"};
  record.status = "exit code 0";
  record.seconds = seconds;
  runner::run_observer()->run_starting();
  runner::run_observer()->run_ended(record);
}
void uses_the_tool_twice() {
  tool_run_of(1.25);
  tool_run_of(0.5);
}
void uses_the_tool_once() { tool_run_of(1.0); }

TEST(Harness, ReportToolTimeSumsOverAllCases) {
  // One case reports two runs and the other one: 1.25 + 0.5 + 1.0 gives the 2.750 s looked for
  // below.
  const Trial registry[] = {trial("twice", uses_the_tool_twice), trial("once", uses_the_tool_once)};
  Outcome r = run(registry, {"--report-tool-time"});
  EXPECT_TRUE(std::regex_search(r.out, std::regex("finished in [0-9.]+s\ntool time: 2\\.750 s of [0-9]+\\.[0-9]{3} s\n")))
      << r.out;
  EXPECT_FALSE(contains(run(registry, {}).out, "tool time"));
}

void notes_its_pace() {
  tool_run_of(0.25);
  // The reading belongs to the running case: it must be 0.25 even while the other case of the
  // registry reports 1.0 s from a second thread. Both values are exact in binary, so comparing
  // with == is sound.
  EXPECT_EQ(suite::case_tool_seconds(), 0.25);
  suite::note_time_report("3 homes in 1 s");
}

TEST(Harness, ACaseNoteOnItsTimeFollowsTheToolTimeUnderItsName) {
  const Trial registry[] = {trial("paced", notes_its_pace), trial("once", uses_the_tool_once)};
  Outcome r = run(registry, {"--report-tool-time", "--test-threads", "2"});
  // The tool time is the sum over both cases, 0.25 + 1.0 = 1.250. The note follows on its own line
  // after the case's name and ends the output.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\ntool time: 1\\.250 s of [0-9.]+ s\npaced: 3 homes in 1 s\n\n$")))
      << r.out;
  EXPECT_FALSE(contains(run(registry, {}).out, "3 homes"));
}

// --- JUnit ----------------------------------------------------------------

TEST(Harness, JunitReportIsWellFormedAndComplete) {
  suite::HomeDir dir;
  const auto path = dir.path() / "report.xml";
  // Skipping e_passes leaves four cases, of which three fail; those are the counts the testsuite
  // element must carry.
  Outcome r = run(kMixed, {"--junit", path.native(), "--skip", "e_passes"});
  EXPECT_EQ(r.status, 101);
  std::ifstream file(path);
  std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto doc = parse_xml(xml);
  ASSERT_TRUE(doc) << xml;
  std::vector<std::string> names, cases;
  for (const auto& [name, attributes] : doc->elements) {
    names.push_back(name);
    if (name == "testcase") cases.push_back(attributes.at("name"));
    if (name == "testsuite") {
      EXPECT_EQ(attributes.at("tests"), "4");
      EXPECT_EQ(attributes.at("failures"), "3");
    }
  }
  EXPECT_EQ(names.front(), "testsuites");
  EXPECT_EQ(names[1], "testsuite");
  EXPECT_EQ(cases, (std::vector<std::string>{"a_passes", "b_fails", "c_throws_runtime_error", "d_throws_int"}));
  // The non-UTF-8 byte of the message comes out as U+FFFD; the markup survives.
  ASSERT_EQ(doc->failure_texts.size(), 3u);
  EXPECT_EQ(doc->failure_texts[0], "it broke <&\"> \xef\xbf\xbd");
  // The texts follow the order of the failures, so index 2 is d_throws_int, the third failing
  // case.
  EXPECT_EQ(doc->failure_texts[2], "panicked with an unknown exception (int)");
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path(), path);  // no temporary left beside it
}

TEST(Harness, UnwritableJunitReportFailsTheRun) {
  // The one case selected passes, so the status 101 can come only from the report that could not
  // be written.
  Outcome r = run(kMixed, {"a_passes", "--junit", "no-such-dir/report.xml"});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(contains(r.err, "error: cannot write the JUnit report no-such-dir/report.xml: No such file or directory"))
      << r.err;
}

// --- the sandbox under the harness ----------------------------------------

std::optional<std::filesystem::path> failed_home;

// A sandbox as a suite builds one from the harness's parts.
class Sandbox {
 public:
  // An empty `version` unsets the variable for the sandbox's lifetime rather than leaving the
  // value from outside in place.
  explicit Sandbox(std::optional<std::string_view> version)
      : guard_({{"TAV_HOME", home_.path().native()},
                {"CLAUDE_PLUGIN_ROOT", home_.path().native()},
                {"TAV_OVERRIDE_PKG_VERSION", version ? std::optional<std::string>(*version) : std::nullopt}}) {}

  const std::filesystem::path& home() const noexcept { return home_.path(); }

 private:
  // The order of these members matters. The lock is taken before the environment changes, and the
  // home exists before guard_ reads its path. Destruction runs backwards: the variables are
  // restored, the home is released, and the lock goes last, so no other holder sees a
  // half-restored environment.
  suite::EnvLockGuard lock_;
  suite::HomeDir home_;
  toolkit::EnvGuard guard_;
};

void sandboxed_failure() {
  Sandbox sandbox("9.9.9");
  // Noted before the failure, because the sandbox is gone by the time the test looks for the
  // directory.
  failed_home = sandbox.home();
  toolkit::fail("sandboxed case failed");
}

void sandboxed_check() {
  Sandbox sandbox(std::nullopt);
  // Clean means that nothing leaked in from the other sandbox or from outside: TAV_HOME names this
  // case's own home, the version override is unset, and the home is empty.
  bool clean = toolkit::get_env("TAV_HOME") == sandbox.home().native() && !toolkit::get_env("TAV_OVERRIDE_PKG_VERSION") &&
               std::filesystem::is_empty(sandbox.home());
  case_log.add(clean ? "clean" : "dirty");
}

constexpr Trial kSandboxed[] = {trial("first_fails", sandboxed_failure), trial("second_runs", sandboxed_check)};

// Interrupted in the middle of its work, as by a Ctrl-C; the case goes on
// until it next looks (as a tool run does before it starts the tool).
void sandboxed_interrupted() {
  Sandbox sandbox("9.9.9");
  failed_home = sandbox.home();
  test_support::interrupt_self(SIGINT);
  toolkit::fail_if_interrupted();
  // Reached only if the check above returned despite the interrupt; the test expects an empty log.
  case_log.add("went on");
}

// On several threads a later case may take the lock before the interrupted
// one and run to its end; only a start after the interrupt is a fault.
void sandboxed_not_after_interrupt() {
  Sandbox sandbox(std::nullopt);
  // A signal number of 0 means that no interrupt has been noted. It is read after the sandbox is
  // built, and so with the lock held.
  if (toolkit::interrupt_signal() != 0) case_log.add("started after the interrupt");
}

constexpr Trial kInterrupted[] = {trial("a_interrupted", sandboxed_interrupted),
                                  trial("b_never_starts", sandboxed_not_after_interrupt),
                                  trial("c_never_starts", sandboxed_not_after_interrupt)};

// The three variables as the tests leave them outside any case.
class SandboxedHarness : public testing::Test {
 protected:
  // The guard lasts just for this function. Held any longer, it would keep the cases' sandboxes,
  // which take the same lock on the harness's threads, from ever starting.
  void SetUp() override {
    suite::EnvLockGuard lock;
    saved_ = {toolkit::get_env("TAV_HOME"), toolkit::get_env("CLAUDE_PLUGIN_ROOT"),
              toolkit::get_env("TAV_OVERRIDE_PKG_VERSION")};
    // The three variables cover different things a restore could get wrong: a plain value, a
    // variable that is not set at all, and bytes that are not valid UTF-8.
    toolkit::set_env("TAV_HOME", "outer-home");
    toolkit::unset_env("CLAUDE_PLUGIN_ROOT");
    toolkit::set_env("TAV_OVERRIDE_PKG_VERSION", "\xff\xfe");
    case_log.take();
    failed_home.reset();
  }
  void TearDown() override {
    suite::EnvLockGuard lock;
    restore("TAV_HOME", saved_[0]);
    restore("CLAUDE_PLUGIN_ROOT", saved_[1]);
    restore("TAV_OVERRIDE_PKG_VERSION", saved_[2]);
  }
  // An empty optional means the variable was not set, and it is unset again; writing an empty
  // string would leave it defined.
  static void restore(const char* name, const std::optional<std::string>& value) {
    value ? toolkit::set_env(name, *value) : toolkit::unset_env(name);
  }
  // Called after a run has returned. Taking the lock also shows that no case kept it, as this
  // would otherwise block.
  static void expect_outer_environment() {
    suite::EnvLockGuard lock;
    EXPECT_EQ(toolkit::get_env("TAV_HOME"), "outer-home");
    EXPECT_EQ(toolkit::get_env("CLAUDE_PLUGIN_ROOT"), std::nullopt);
    EXPECT_EQ(toolkit::get_env("TAV_OVERRIDE_PKG_VERSION"), "\xff\xfe");
  }

 private:
  // Filled in SetUp in the order TAV_HOME, CLAUDE_PLUGIN_ROOT, TAV_OVERRIDE_PKG_VERSION; TearDown
  // relies on those positions.
  std::array<std::optional<std::string>, 3> saved_;
};

TEST_F(SandboxedHarness, AFailedCaseLeavesNoHomeRestoresTheVariablesAndFreesTheLock) {
  // Two threads start both cases, but the lock lets one sandbox exist at a time. Whichever goes
  // first, the second case must find a clean environment.
  Outcome r = run(kSandboxed, {"--test-threads", "2"});
  EXPECT_EQ(r.status, 101);
  EXPECT_TRUE(contains(r.out, "test first_fails ... FAILED\n"));
  EXPECT_TRUE(contains(r.out, "test second_runs ... ok\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "kept home directory"));
  EXPECT_EQ(case_log.take(), std::vector<std::string>{"clean"});
  ASSERT_TRUE(failed_home);
  EXPECT_FALSE(std::filesystem::exists(*failed_home));
  // The failing case released its guard while its exception unwound, which poisons the lock; the
  // check below can still take it.
  EXPECT_TRUE(suite::ENV_LOCK.poisoned.load());
  expect_outer_environment();
}

TEST_F(SandboxedHarness, KeepFailedKeepsTheHomeAndPrintsItsPath) {
  Outcome r = run(kSandboxed, {"--keep-failed", "--test-threads", "1"});
  ASSERT_TRUE(failed_home);
  std::error_code ec;
  // The result is stored and the directory deleted before anything is expected of it, since nobody
  // else removes a kept home. The error_code overloads keep a file system error from throwing out
  // of the test.
  const bool kept = std::filesystem::is_directory(*failed_home, ec);
  std::filesystem::remove_all(*failed_home, ec);
  EXPECT_TRUE(kept);
  EXPECT_TRUE(contains(r.out, "---- first_fails stdout ----\nsandboxed case failed\nkept home directory: " +
                                  failed_home->native() + "\n"))
      << r.out;
  EXPECT_EQ(case_log.take(), std::vector<std::string>{"clean"});
  expect_outer_environment();
}

TEST_F(SandboxedHarness, AnInterruptUnwindsTheCaseStartsNoOtherAndExitsWith130) {
  for (const char* threads : {"1", "3"}) {
    Outcome r = run(kInterrupted, {"--test-threads", threads});
    // 128 plus the signal's number, and SIGINT is 2.
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.err, "\ninterrupted by SIGINT\n");
    EXPECT_FALSE(contains(r.out, "test result:")) << r.out;
    // An empty log rules out both faults: the interrupted case going on past its check, and a
    // later case finding the interrupt already noted.
    EXPECT_EQ(case_log.take(), std::vector<std::string>{});
    ASSERT_TRUE(failed_home);
    EXPECT_FALSE(std::filesystem::exists(*failed_home));
    expect_outer_environment();
  }
  // The next run of the harness starts afresh.
  EXPECT_EQ(run(kSandboxed, {"second_runs"}).status, 0);
}

}  // namespace
