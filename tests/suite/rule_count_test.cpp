// The summary's count of failures by the kind of rule they name: each
// failed trial once (a table case's own line repeats its rows'), a failure
// that names none counted as such, and no line at all where nothing failed
// or the suite names no kinds, so that such a suite's report stays as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/registry_entry.h"
#include "suite/table_rows.h"
#include "tests/suite/harness_run.h"
#include "toolkit/failure.h"

namespace {

using harness_test::contains;
using harness_test::Outcome;
using harness_test::run;
using harness_test::trial;

constexpr suite::RuleKind kKinds[] = {{"contract", "of the contract's rules"}, {"ours", "of ours"}};

std::vector<std::string> rows() { return {"theirs", "ours", "passes"}; }

void table() {
  const std::string row(suite::current_row().value_or(""));
  if (row == "theirs") throw toolkit::Failure("row broke the contract", "contract");
  if (row == "ours") throw toolkit::Failure("row broke a rule of ours", "ours");
}

void contract_again() { throw toolkit::Failure("broke the contract again", "contract"); }
void unnamed() { toolkit::fail("could not make its home"); }
void passes() {}

constexpr suite::Trial kRegistry[] = {
    suite::table_entry("a_table", table, {}, rows),
    trial("b_contract", contract_again),
    trial("c_unnamed", unnamed),
    trial("d_passes", passes),
};

std::string count_line(const std::string& out) {
  for (const std::string& line : harness_test::lines_of(out)) {
    if (line.starts_with("failures: ")) return line;
  }
  return "(none)";
}

TEST(RuleCount, EachFailedTrialIsCountedOnceByTheKindOfRuleItNames) {
  const Outcome r = run(kRegistry, {"--test-threads", "1"}, {}, kKinds);
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(count_line(r.out), "failures: 4 (2 of the contract's rules, 1 of ours, 1 naming no rule)") << r.out;
  EXPECT_TRUE(contains(r.out, "2 passed; 5 failed;")) << r.out;  // the result line counts as it did
}

TEST(RuleCount, NoLineWithoutAFailureOrWithoutKinds) {
  const Outcome passed = run(kRegistry, {"d_passes"}, {}, kKinds);
  EXPECT_EQ(passed.status, 0);
  EXPECT_EQ(count_line(passed.out), "(none)") << passed.out;
  const Outcome plain = run(kRegistry, {"--test-threads", "1"});
  EXPECT_EQ(plain.status, 101);
  EXPECT_EQ(count_line(plain.out), "(none)") << plain.out;
}

TEST(RuleCount, AKindWithoutFailuresIsCountedAsNone) {
  const Outcome r = run(kRegistry, {"--exact", "b_contract"}, {}, kKinds);
  EXPECT_EQ(count_line(r.out), "failures: 1 (1 of the contract's rules, 0 of ours)") << r.out;
}

}  // namespace
