// Which rule a verdict applies (judging/rule.h): every failure ends with its
// rule's tag and names its kind for the summary; under
// VESK_ROBUSTNESS_RULES=contract a check of ours holds whatever it sees, a
// run that hangs where only a rule of ours forbids it skips its row, and
// the contract's checks still fail.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "robustness/judging/expectation.h"
#include "robustness/judging/rule.h"
#include "suite/case_context.h"
#include "toolkit/env_guard.h"
#include "toolkit/failure.h"

namespace {

using robustness::kContract;
namespace ours = robustness::ours;

struct Ending {
  std::string text = "no failure";
  std::string rule;
  std::optional<std::string> skipped;
};

Ending ending_of(auto&& action) {
  try {
    action();
  } catch (const toolkit::Failure& failure) {
    return {failure.text(), failure.rule(), std::nullopt};
  } catch (const suite::CaseSkipped& skipped) {
    return {"skipped", {}, skipped.reason};
  }
  return {};
}

const std::string kOursTag = " (a rule of ours beyond the contract: at most one notice under concurrent Stop hooks, "
                             "and in a home that cannot be written; VESK_ROBUSTNESS_RULES=contract leaves it out)";

TEST(Rule, AFailureEndsWithItsRuleAndNamesItsKind) {
  const toolkit::EnvGuard all(robustness::kRulesVariable, std::nullopt);
  const robustness::InputScope input("round", "1 of 4");
  const Ending theirs = ending_of([] { robustness::expect(kContract, false, "stdout must be quiet", "x"); });
  EXPECT_EQ(theirs.text, "round \"1 of 4\": stdout must be quiet; got: x (the contract's rule)");
  EXPECT_EQ(theirs.rule, "contract");
  const Ending mine = ending_of([] { robustness::expect(ours::kOneNotice, false, "exactly one row expected", "2"); });
  EXPECT_EQ(mine.text, "round \"1 of 4\": exactly one row expected; got: 2" + kOursTag);
  EXPECT_EQ(mine.rule, "ours");
}

TEST(Rule, TheContractAloneLeavesOutTheChecksOfOurs) {
  const toolkit::EnvGuard contract(robustness::kRulesVariable, "contract");
  EXPECT_FALSE(robustness::judged(ours::kNothingElseChanges));
  EXPECT_TRUE(robustness::judged(kContract));
  EXPECT_EQ(ending_of([] { robustness::expect(ours::kOneNotice, false, "exactly one row expected", "2"); }).text,
            "no failure");
  EXPECT_EQ(ending_of([] { robustness::fail_plain(ours::kNothingElseChanges, "spool must be byte-identical"); }).text,
            "no failure");
  EXPECT_EQ(ending_of([] { robustness::expect(kContract, false, "exit status must be 0", "exit status: 3"); }).rule,
            "contract");
}

TEST(Rule, OnlyContractOrAllAreRuleSettings) {
  for (const char* value : {"all", "contract"}) {
    const toolkit::EnvGuard set(robustness::kRulesVariable, value);
    EXPECT_EQ(robustness::contract_rules_only(), std::string(value) == "contract");
  }
  const toolkit::EnvGuard bad(robustness::kRulesVariable, "ours");
  EXPECT_EQ(ending_of([] { robustness::contract_rules_only(); }).text,
            "VESK_ROBUSTNESS_RULES must be \"contract\" or \"all\"; got: \"ours\"");
}

// A run into the time limit breaks the rule of its scope: the contract's
// by default, ours on a FIFO, which the contract alone skips.
TEST(Rule, ARunThatHangsBreaksTheRuleOfItsScope) {
  const auto hang = [] {
    robustness::with_input([]() -> int { toolkit::fail("vesk hook-idle subprocess: timed out after 5 s"); });
  };
  const robustness::InputScope input("changelog", "a FIFO no one writes");
  {
    const toolkit::EnvGuard all(robustness::kRulesVariable, std::nullopt);
    EXPECT_EQ(ending_of(hang).rule, "contract");
    const robustness::RunEndRule fifo(ours::kNoHangOnFifo);
    const Ending ending = ending_of(hang);
    EXPECT_EQ(ending.rule, "ours");
    EXPECT_EQ(ending.text.rfind("changelog \"a FIFO no one writes\": vesk hook-idle subprocess: timed out after 5 s "
                                "(a rule of ours beyond the contract: no hang on a FIFO",
                                0),
              0u)
        << ending.text;
  }
  const toolkit::EnvGuard contract(robustness::kRulesVariable, "contract");
  const robustness::RunEndRule fifo(ours::kNoHangOnFifo);
  const Ending skipped = ending_of(hang);
  EXPECT_NE(skipped.skipped.value_or("not skipped").find("no hang on a FIFO"), std::string::npos) << skipped.text;
  // Not a time limit: a failure of the run that names no rule.
  const Ending not_started = ending_of([] {
    robustness::with_input([]() -> int { toolkit::fail("vesk hook-idle subprocess: No such file or directory"); });
  });
  EXPECT_EQ(not_started.rule, "");
}

}  // namespace
