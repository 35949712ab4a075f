/*
 * Writes one table line for each row, in the order given; the last cell comes from the row's
 * expected failures, or from the registry counts when it has none.
 */
#include "tests/matrix/coverage_markdown.h"

namespace matrix {

namespace {

// Inside a table cell a bar would end the cell.
std::string cell(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string caught_by(const BrokenTool& row, const RegistryCounts& counts) {
  if (row.benign()) {
    std::string all = "none: passes all " + std::to_string(counts.scenarios) + " scenarios";
    // A benign robustness row has to pass both suites, so its cell gives both counts.
    if (row.target == TargetSuite::robustness) {
      all += " and all " + std::to_string(counts.robustness_cases) + " robustness cases";
    }
    return all;
  }
  std::string names;
  for (const ExpectedFailure& failure : row.failures) {
    const std::string name = "`" + std::string(failure.scenario) + "`";
    // The search includes the backticks, so a scenario ab is still added when abc is already
    // there.
    if (names.find(name) != std::string::npos) continue;  // a scenario with several texts
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

}  // namespace

std::string coverage_markdown(const std::vector<BrokenTool>& rows, const RegistryCounts& counts) {
  std::string table = "| fault | broken tool | caught by |\n|---|---|---|\n";
  for (const BrokenTool& row : rows) {
    table += "| " + cell(row.fault) + " | `" + std::string(row.name) + "` | " + caught_by(row, counts) + " |\n";
  }
  return table;
}

}  // namespace matrix
