#pragma once
// Reads the suite's console report: the `test NAME ... ok|FAILED` lines, then
// for each failure the `---- NAME stdout ----` block that holds its captured
// output and failure message.

#include <map>
#include <string>
#include <string_view>

namespace matrix {

struct ScenarioOutcome {
  bool passed = false;
  std::string message;  // the failure block's text; empty for a pass
};

// By scenario name. A scenario reported twice keeps its last line.
std::map<std::string, ScenarioOutcome, std::less<>> parse_suite_report(std::string_view report);

}  // namespace matrix
