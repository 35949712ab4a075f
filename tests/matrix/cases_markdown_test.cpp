// The README's table of robustness cases: the suite's cases in its order,
// each with its summary, and no table while the two disagree.

#include <gtest/gtest.h>

#include <array>

#include "tests/matrix/cases_markdown.h"
#include "tests/support/failure_of.h"

namespace {

using suite::CaseSummary;

constexpr std::array kSummaries{CaseSummary{"beta", "b proves"}, CaseSummary{"alpha", "a proves"}};

TEST(CasesMarkdown, ListsTheCasesInTheSuitesOrderWithWhatEachProves) {
  EXPECT_EQ(matrix::cases_markdown(kSummaries, {"alpha", "beta"}),
            "| case | what it proves |\n|---|---|\n| `alpha` | a proves |\n| `beta` | b proves |\n");
}

TEST(CasesMarkdown, FailsNamingEachCaseAndSummaryThatDoNotMatch) {
  constexpr std::array kTwice{CaseSummary{"alpha", "a"}, CaseSummary{"alpha", "again"}, CaseSummary{"gone", "g"}};
  EXPECT_EQ(test_support::failure_of([&] { matrix::cases_markdown(kTwice, {"alpha", "new_case"}); }),
            "the robustness cases' summaries do not match the suite's cases: cases without a summary: "
            "new_case; summaries of no registered case: gone; cases summarised twice: alpha");
}

}  // namespace
