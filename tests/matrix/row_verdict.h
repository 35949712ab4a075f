#pragma once
// Holds the suite runs of one row against the row, both ways: each expected
// scenario failed and its message holds the row's text, and every other
// scenario run passed. Each difference is one line of text; none means the
// row holds.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/matrix/broken_tool.h"
#include "tests/matrix/suite_report.h"

namespace matrix {

struct SuiteRun {
  std::optional<int> exit_code;  // absent when the suite was ended by a signal
  std::map<std::string, ScenarioOutcome, std::less<>> outcomes;
};

// `scenarios`: every registered name, as `--list` gives them.
std::vector<std::string> row_differences(const BrokenTool& row, const std::vector<std::string>& scenarios,
                                         const SuiteRun& run);

// The robustness cases a robustness row runs: those it names that are
// registered (`cases`, as `--list` gives them), or every case for a benign
// row.
std::vector<std::string> cases_to_run(const BrokenTool& row, const std::vector<std::string>& cases);

// A robustness row: `sixteen` is the run of the sixteen `scenarios`, which
// must all pass (differences start with "sixteen: "); `robustness` is the
// run of cases_to_run(row, cases).
std::vector<std::string> robustness_row_differences(const BrokenTool& row, const std::vector<std::string>& scenarios,
                                                    const SuiteRun& sixteen, const std::vector<std::string>& cases,
                                                    const SuiteRun& robustness);

}  // namespace matrix
