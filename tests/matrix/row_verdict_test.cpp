// The matrix's own judgement: reading the suite's report and holding it
// against a row. A verdict that let a wrong run through would make every row
// pass, so each way a run can differ from its row is shown to be caught.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/matrix/row_verdict.h"
#include "tests/matrix/suite_report.h"

namespace {

using matrix::BrokenTool;
using matrix::SuiteRun;

// The heading `failures:` stands here twice. The first ends the search for status lines, so the
// "test alpha ... FAILED" inside beta's output cannot turn alpha into a failure; the second ends
// gamma's block, so the closing list and the result line land in no block.
constexpr std::string_view kReport =
    "\nrunning 3 tests\n"
    "test alpha ... ok\n"
    "test beta ... FAILED\n"
    "test gamma ... FAILED\n"
    "\nfailures:\n\n"
    "---- beta stdout ----\n"
    "NOTE: captured\n"
    "got: <block>\n"
    "test alpha ... FAILED\n"
    "---- alpha stdout ----\n"
    "\n"
    "---- gamma stdout ----\n"
    "exit non-zero: exit status: 1\n"
    "\nfailures:\n    beta\n    gamma\n"
    "\ntest result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out; finished in 0.10s\n";

TEST(SuiteReport, ReadsStatusLinesAndEachFailureBlock) {
  const auto outcomes = matrix::parse_suite_report(kReport);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes.at("alpha").passed);
  EXPECT_FALSE(outcomes.at("beta").passed);
  // Lines in a message that look like a status line or like the header of a
  // passed scenario belong to the message.
  EXPECT_EQ(outcomes.at("beta").block, "NOTE: captured\ngot: <block>\ntest alpha ... FAILED\n---- alpha stdout ----\n\n");
  // The blank line before the closing list still belongs to the block; message_of drops trailing
  // blank lines, so it is missing from the message below.
  EXPECT_EQ(outcomes.at("gamma").block, "exit non-zero: exit status: 1\n\n");
  // Without a run record the whole block is the message.
  EXPECT_EQ(outcomes.at("gamma").message, "exit non-zero: exit status: 1");
}

// The case's own output, then its run records, then the message, which may
// span lines; the matrix shows the message.
TEST(SuiteReport, TheMessageIsWhatFollowsTheLastRunRecord) {
  constexpr std::string_view kWithRecords =
      "test beta ... FAILED\n"
      "\nfailures:\n\n"
      "---- beta stdout ----\n"
      "NOTE: captured\n"
      "tool run 1: exit code 0 (wall time 0.004 s)\n"
      "  argv: \"vesk\" \"hook-idle\"\n"
      "  stderr: \"\" (0 bytes)\n"
      "tool run 2: exit code 3 (wall time 0.004 s)\n"
      "  argv: \"vesk\" \"hook-idle\"\n"
      "  stdout: \"tool run 9: not a record\" (24 bytes)\n"
      "vesk exited non-zero: exit status: 3 stderr=\n"
      "full reason:\n"
      "<tav-version-changelog>\n"
      "\nfailures:\n    beta\n";
  const auto outcomes = matrix::parse_suite_report(kWithRecords);
  EXPECT_EQ(outcomes.at("beta").message,
            "vesk exited non-zero: exit status: 3 stderr=\nfull reason:\n<tav-version-changelog>");
  // Both texts are looked for in the whole block, so "NOTE: captured" is found although it stands
  // before the records. Only the second text is missing, hence one difference, and that difference
  // quotes the message alone.
  const BrokenTool row = {"row", "row", "a fault", {}, {{"beta", "NOTE: captured"}, {"beta", "something else"}}};
  const auto differences = matrix::row_differences(row, {"beta"}, {101, outcomes});
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(differences[0],
            "beta failed without \"something else\"; it said "
            "\"vesk exited non-zero: exit status: 3 stderr=\\nfull reason:\\n<tav-version-changelog>\"");
}

const std::vector<std::string> kScenarios{"alpha", "beta", "gamma"};

// The exit code is given apart from the report so that the two can disagree. The outcomes own
// their strings, so the report's text need not outlive the call.
SuiteRun run_of(std::string_view report, int exit_code) { return {exit_code, matrix::parse_suite_report(report)}; }

BrokenTool row_expecting(std::vector<matrix::ExpectedFailure> failures) {
  return {"row", "row", "a fault", {}, std::move(failures)};
}

// Alpha is not named by the row and so has to pass, and 101 is accepted because any non-zero code
// agrees with a row that expects failures.
TEST(RowVerdict, HoldsWhenExactlyTheExpectedScenariosFailWithTheirTexts) {
  const BrokenTool row = row_expecting({{"beta", "got: <block>"}, {"gamma", "exit non-zero: "}});
  EXPECT_EQ(matrix::row_differences(row, kScenarios, run_of(kReport, 101)), std::vector<std::string>{});
}

TEST(RowVerdict, AScenarioNamedTwiceNeedsBothTexts) {
  const BrokenTool both = row_expecting({{"beta", "NOTE: "}, {"beta", "<block>"}, {"gamma", "exit"}});
  EXPECT_EQ(matrix::row_differences(both, kScenarios, run_of(kReport, 101)), std::vector<std::string>{});
  // The first text is found and the second is not; the check stops at the first missing text, so a
  // scenario gives at most one difference.
  const BrokenTool second_missing = row_expecting({{"beta", "NOTE: "}, {"beta", "<other>"}, {"gamma", "exit"}});
  const auto differences = matrix::row_differences(second_missing, kScenarios, run_of(kReport, 101));
  ASSERT_EQ(differences.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(differences[0].rfind("beta failed without \"<other>\"", 0), 0u) << differences[0];
}

// Each way a run can differ from its row, alone, and the difference's start.
struct Case {
  const char* name;
  std::vector<matrix::ExpectedFailure> failures;
  int exit_code;
  std::vector<std::string> scenarios;
  // Compared as a prefix, so a case need not spell out the message that follows.
  std::string difference_start;
};

TEST(RowVerdict, ReportsEachWayARunDiffersFromItsRow) {
  // Each case departs from kReport in a single respect, because exactly one difference is
  // asserted. Omega, for example, is in neither the scenarios nor the report, yet only the check
  // of the row's names reports it: the loop over scenarios never looks it up.
  const std::vector<Case> cases{
      {"expected failure passed", {{"alpha", "x"}, {"beta", "got"}, {"gamma", "exit"}}, 101, kScenarios,
       "alpha passed but should fail with \"x\""},
      {"wrong text", {{"beta", "sentinel"}, {"gamma", "exit"}}, 101, kScenarios,
       "beta failed without \"sentinel\"; it said \"NOTE: captured\\ngot: <block>"},
      {"unexpected failure", {{"beta", "got"}}, 101, kScenarios, "gamma failed but should pass: \"exit non-zero"},
      {"scenario not reported", {{"beta", "got"}, {"gamma", "exit"}}, 101, {"alpha", "beta", "gamma", "delta"},
       "delta was not reported"},
      {"row names no scenario", {{"beta", "got"}, {"gamma", "exit"}, {"omega", "x"}}, 101, kScenarios,
       "the row names omega, which is no scenario"},
      {"suite status disagrees", {{"beta", "got"}, {"gamma", "exit"}}, 0, kScenarios,
       "the suite ended with exit code 0, expected a failure status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto differences =
        matrix::row_differences(row_expecting(c.failures), c.scenarios, run_of(kReport, c.exit_code));
    // A wrong count leaves the whole test at once, so the cases after it are not judged in that
    // run.
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].substr(0, c.difference_start.size()), c.difference_start) << differences[0];
  }
}

TEST(RowVerdict, BenignRowNeedsEveryScenarioToPassAndStatusZero) {
  // There is no `failures:` heading here; the parser then reads status lines to the end and looks
  // for no blocks.
  constexpr std::string_view kAllPassed = "test alpha ... ok\ntest beta ... ok\ntest gamma ... ok\n";
  const BrokenTool benign = row_expecting({});
  EXPECT_TRUE(matrix::row_differences(benign, kScenarios, run_of(kAllPassed, 0)).empty());
  EXPECT_EQ(matrix::row_differences(benign, kScenarios, run_of(kAllPassed, 101)),
            std::vector<std::string>{"the suite ended with exit code 101, expected 0"});
}

// A robustness row: all of the sixteen must pass, and only its named cases
// are run and held.
BrokenTool robustness_row(std::vector<matrix::ExpectedFailure> failures) {
  BrokenTool row = row_expecting(std::move(failures));
  row.target = matrix::TargetSuite::robustness;
  return row;
}

// These names share nothing with kScenarios, so a run held against the wrong list would show up as
// "was not reported".
constexpr std::string_view kSixteenPassed = "test one ... ok\ntest two ... ok\n";
const std::vector<std::string> kSixteen{"one", "two"};

// The result follows the row's order, not the registered one: gamma comes first, omega is dropped
// as unregistered, beta follows, and the second gamma is dropped as a duplicate.
TEST(RobustnessRowVerdict, RunsOnlyTheNamedRegisteredCasesOrAllForABenignRow) {
  EXPECT_EQ(matrix::cases_to_run(robustness_row({{"gamma", "x"}, {"omega", "y"}, {"beta", "z"}, {"gamma", "w"}}),
                                 kScenarios),
            (std::vector<std::string>{"gamma", "beta"}));
  EXPECT_EQ(matrix::cases_to_run(robustness_row({}), kScenarios), kScenarios);
}

TEST(RobustnessRowVerdict, HoldsWhenTheSixteenPassAndTheNamedCaseFailsWithItsText) {
  // Gamma failed in kReport as well, but the row does not name it, so it is not among the cases
  // held and gives no difference.
  const BrokenTool row = robustness_row({{"beta", "got: <block>"}});
  EXPECT_EQ(matrix::robustness_row_differences(row, kSixteen, run_of(kSixteenPassed, 0), kScenarios,
                                               run_of(kReport, 101)),
            std::vector<std::string>{});
}

TEST(RobustnessRowVerdict, ReportsAFailureAmongTheSixteenAndAnUnknownCase) {
  const BrokenTool row = robustness_row({{"beta", "got: <block>"}, {"omega", "x"}});
  // There is no failure block for `two`, so its message is empty and shows as "" below. Omega is
  // left out of the cases to run, and is then reported because the row still names it.
  constexpr std::string_view kTwoFailed = "test one ... ok\ntest two ... FAILED\n";
  EXPECT_EQ(matrix::robustness_row_differences(row, kSixteen, run_of(kTwoFailed, 101), kScenarios,
                                               run_of(kReport, 101)),
            (std::vector<std::string>{"sixteen: two failed but should pass: \"\"",
                                      "sixteen: the suite ended with exit code 101, expected 0",
                                      "the row names omega, which is no scenario"}));
}

}  // namespace
