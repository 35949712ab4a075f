#pragma once
// Reads the suite's console report: the `test NAME ... ok|FAILED` lines, then
// for each failure the `---- NAME stdout ----` block that holds its captured
// output, the records of its tool runs and its failure message.

#include <map>
#include <string>
#include <string_view>

namespace matrix {

struct ScenarioOutcome {
  bool passed = false;
  std::string block;    // the failure block's text; empty for a pass
  std::string message;  // the block's message alone: what follows the last run record, trailing blank lines left out
};

// By scenario name. A scenario reported twice keeps its last line.
std::map<std::string, ScenarioOutcome, std::less<>> parse_suite_report(std::string_view report);

}  // namespace matrix
