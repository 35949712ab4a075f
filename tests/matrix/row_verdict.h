#pragma once
// Holds one suite run against its row, both ways: each expected scenario
// failed and its message holds the row's text, and every other scenario
// passed. Each difference is one line of text; none means the row holds.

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

}  // namespace matrix
