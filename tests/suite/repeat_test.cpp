// --repeat, --until-failure and --fail-fast: the rounds and cases each runs,
// and where each stops.
#include <signal.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "suite/home_dir.h"
#include "tests/suite/harness_run.h"
#include "tests/support/interrupt_self.h"
#include "toolkit/failure.h"
#include "toolkit/interrupt.h"

namespace {

using namespace harness_test;

// Shared by the cases and the tests, so a test takes the log before its run to drop what an
// earlier one left, and takes it again afterwards to see which cases ran.
Log case_log;
// Counts across rounds, and is shared by `flaky` and `interrupted_second_time`: a test that uses
// either must set it back to 0 first.
std::atomic<int> calls{0};
int failing_call = 0;  // the call of `flaky` that fails; 0: none

void passes_a() { case_log.add("a"); }
void passes_c() { case_log.add("c"); }
void passes_d() { case_log.add("d"); }
void fails_b() {
  case_log.add("b");
  toolkit::fail("b broke");
}
void flaky() {
  case_log.add("flaky");
  // The count is at least 1 once incremented, so a failing_call of 0 never matches. Later calls
  // pass again, which lets a plain repeat go on past the failure.
  if (++calls == failing_call) toolkit::fail("flaky broke on call " + std::to_string(failing_call));
}

// Interrupted on its second call, as by a Ctrl-C in the second round.
void interrupted_second_time() {
  // Logged before the signal is raised, so that the interrupted call is counted too.
  case_log.add("interruptible");
  if (++calls == 2) {
    test_support::interrupt_self(SIGINT);
    toolkit::fail_if_interrupted();
  }
}

// The failure comes second, which leaves one case before it and two after it for `--fail-fast` to
// hold back.
constexpr suite::Trial kFailsSecond[] = {trial("a", passes_a), trial("b", fails_b), trial("c", passes_c),
                                         trial("d", passes_d)};
constexpr suite::Trial kFlaky[] = {trial("a", passes_a), trial("flaky", flaky)};

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  // Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
  // in "aaa".
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Clears the shared state before the run, then adds one thread to the arguments. `flaky` is called
// once a round, so fails_on is also the number of the round that fails.
Outcome run_flaky(int fails_on, std::vector<std::string> args) {
  calls = 0;
  failing_call = fails_on;
  case_log.take();
  args.insert(args.end(), {"--test-threads", "1"});
  return run(kFlaky, args);
}

struct RepeatCase {
  std::vector<std::string> args;
  int fails_on;         // the call of `flaky` that fails; 0: none
  std::size_t rounds;   // rounds run
  int status;
};

TEST(Repeat, RunsItsRoundsAndStopsWhereItShould) {
  // With fails_on 4, `--until-failure` alone ends in round 4 with 101, but a limit of 3 ends it
  // before the failing call is reached, hence status 0.
  const RepeatCase cases[] = {
      {{"--repeat", "3"}, 0, 3, 0},
      {{"--repeat", "5"}, 2, 5, 101},                      // a failure stops no plain repeat
      {{"--until-failure"}, 4, 4, 101},                    // the failing round is the last
      {{"--until-failure", "--repeat", "6"}, 4, 4, 101},
      {{"--until-failure", "--repeat", "3"}, 4, 3, 0},     // at most N rounds
      {{"--repeat", "5", "--fail-fast"}, 2, 2, 101},
      {{"--repeat", "1"}, 0, 1, 0},
  };
  for (const RepeatCase& c : cases) {
    const Outcome r = run_flaky(c.fails_on, c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << what << r.out;
    // Both cases run in each round, even the one that `--fail-fast` ends, because `flaky` is the
    // last of the two: failing in round 2 still gives 4 entries.
    EXPECT_EQ(case_log.take().size(), 2 * c.rounds) << what;
    EXPECT_EQ(count_of(r.out, "\ntest result: "), c.rounds) << what << r.out;
    // The heading carries a round number where several rounds may run; a single `--repeat 1` keeps
    // the plain heading.
    if (c.rounds > 1 || c.args.front() == "--until-failure") {
      EXPECT_TRUE(contains(r.out, "\nrunning 2 tests (round " + std::to_string(c.rounds))) << what << r.out;
      EXPECT_FALSE(contains(r.out, "(round " + std::to_string(c.rounds + 1))) << what << r.out;
    } else {
      EXPECT_TRUE(contains(r.out, "\nrunning 2 tests\n")) << what << r.out;
    }
  }
}

TEST(Repeat, AnInterruptEndsTheRoundsWith130) {
  // This test does not go through run_flaky, so it resets the counter itself; a leftover count
  // would move the interrupt to another round or lose it.
  calls = 0;
  case_log.take();
  const suite::Trial registry[] = {trial("interruptible", interrupted_second_time)};
  const Outcome r = run(registry, {"--until-failure"});
  // 128 plus 2, the number of SIGINT, as shells report a process ended by that signal.
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "\ninterrupted by SIGINT\n");
  EXPECT_EQ(case_log.take().size(), 2u);
  // Two calls but one result line: the interrupted round prints no summary.
  EXPECT_EQ(count_of(r.out, "\ntest result: "), 1u) << r.out;
}

TEST(Repeat, UntilFailureWithNothingToRunEndsAfterOneRound) {
  // No case matches the filter, so no failure could ever end the rounds; the run has to stop by
  // itself.
  const Outcome r = run_flaky(0, {"--until-failure", "nothing_matches"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_of(r.out, "\ntest result: "), 1u) << r.out;
}

TEST(Repeat, TheJunitReportHoldsEveryRound) {
  suite::HomeDir dir;
  const auto path = dir.path() / "report.xml";
  const Outcome r = run_flaky(2, {"--repeat", "2", "--junit", path.native()});
  EXPECT_EQ(r.status, 101);
  std::ifstream file(path);
  const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The totals span the rounds: 2 rounds of 2 cases make 4 tests, and the one failure is the
  // second call of `flaky`, in round 2.
  EXPECT_TRUE(contains(xml, "<testsuites name=\"harness_test\" tests=\"4\" failures=\"1\"")) << xml;
  EXPECT_TRUE(contains(xml, "<testsuite name=\"harness_test (round 1)\" tests=\"2\" failures=\"0\"")) << xml;
  EXPECT_TRUE(contains(xml, "<testsuite name=\"harness_test (round 2)\" tests=\"2\" failures=\"1\"")) << xml;
}

TEST(FailFast, OneThreadStartsNoCaseAfterTheFirstFailure) {
  case_log.take();
  suite::HomeDir dir;
  const auto path = dir.path() / "report.xml";
  const Outcome r = run(kFailsSecond, {"--fail-fast", "--test-threads", "1", "--junit", path.native()});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(case_log.take(), (std::vector<std::string>{"a", "b"}));
  // The failures block follows the line of `b` directly, so `c` and `d` get no line of their own
  // on the console.
  EXPECT_TRUE(contains(r.out, "test a ... ok\ntest b ... FAILED\n\nfailures:")) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\ntest result: FAILED\\. 1 passed; 1 failed; 0 ignored; 0 measured; "
                                                  "0 filtered out; finished in [0-9.]+s\nnot run: 2 \\(--fail-fast "
                                                  "stopped the run at the first failure\\)\n\n$")))
      << r.out;
  std::ifstream file(path);
  const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The report still lists the cases that never started: 4 tests, of which `c` and `d` are
  // skipped.
  EXPECT_TRUE(contains(xml, "tests=\"4\" failures=\"1\" errors=\"0\" skipped=\"2\"")) << xml;
  EXPECT_EQ(count_of(xml, "<skipped message=\"not run: --fail-fast stopped the run at the first failure\"/>"), 2u);
}

TEST(FailFast, ShuffledItStopsAtTheFailureInTheShuffledOrder) {
  for (const char* seed : {"1", "2", "3", "4"}) {
    case_log.take();
    const Outcome r = run(kFailsSecond, {"--fail-fast", "--test-threads", "1", "--shuffle-seed", seed});
    const std::vector<std::string> ran = case_log.take();
    ASSERT_FALSE(ran.empty());
    // How many cases ran depends on the seed, but with one thread the last one must be the failing
    // one.
    EXPECT_EQ(ran.back(), "b") << seed;
    EXPECT_EQ(r.status, 101);
  }
}

TEST(FailFast, WithoutAFailureEveryCaseRuns) {
  case_log.take();
  // The filter drops the one failing case, so `--fail-fast` has nothing to stop at.
  const Outcome r = run(kFailsSecond, {"--fail-fast", "--skip", "b", "--test-threads", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(case_log.take(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_FALSE(contains(r.out, "not run")) << r.out;
}

// On several threads the cases other workers took before the failure still
// end; none is taken after it.
TEST(FailFast, ManyThreadsTakeNoCaseAfterTheFailure) {
  case_log.take();
  const Outcome r = run(kFailsSecond, {"--fail-fast", "--test-threads", "2"});
  EXPECT_EQ(r.status, 101);
  const std::vector<std::string> ran = case_log.take();
  EXPECT_EQ(ran.size(), count_of(r.out, " ... ")) << r.out;
  // The second worker may have taken every case before the failure was seen, and then there is no
  // such line to look for. If 3 ran, it must say "not run: 1 ".
  if (ran.size() < 4) {
    EXPECT_TRUE(contains(r.out, "\nnot run: " + std::to_string(4 - ran.size()) + " ")) << r.out;
  }
}

}  // namespace
