#include "tests/matrix/row_verdict.h"

#include <algorithm>

#include "toolkit/quote.h"
#include "toolkit/shown_text.h"

namespace matrix {

namespace {

// The failure's message itself, as a suite's messages cut a long text: what
// a row's expected text is taken from. The run records before it are left
// out; the suite's own report has them.
std::string shown(const ScenarioOutcome& outcome) { return toolkit::quoted(toolkit::shown_text(outcome.message)); }

// A row may name a scenario more than once: its message must hold every
// text given for it.
std::vector<const ExpectedFailure*> expected_failures(const BrokenTool& row, std::string_view scenario) {
  // Pointers into row.failures, in the row's order, so they hold only as long as the row does.
  std::vector<const ExpectedFailure*> expected;
  for (const ExpectedFailure& failure : row.failures) {
    if (failure.scenario == scenario) expected.push_back(&failure);
  }
  return expected;
}

std::optional<std::string> scenario_difference(const BrokenTool& row, const std::string& scenario,
                                               const SuiteRun& run) {
  const auto outcome = run.outcomes.find(scenario);
  if (outcome == run.outcomes.end()) return scenario + " was not reported";
  const std::vector<const ExpectedFailure*> expected = expected_failures(row, scenario);
  if (expected.empty()) {
    if (outcome->second.passed) return std::nullopt;
    return scenario + " failed but should pass: " + shown(outcome->second);
  }
  if (outcome->second.passed) {
    return scenario + " passed but should fail with " + toolkit::quoted(expected.front()->text);
  }
  for (const ExpectedFailure* failure : expected) {
    if (outcome->second.block.find(failure->text) == std::string::npos) {
      return scenario + " failed without " + toolkit::quoted(failure->text) + "; it said " + shown(outcome->second);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> row_differences(const BrokenTool& row, const std::vector<std::string>& scenarios,
                                         const SuiteRun& run) {
  std::vector<std::string> differences;
  for (const ExpectedFailure& failure : row.failures) {
    if (std::find(scenarios.begin(), scenarios.end(), failure.scenario) == scenarios.end()) {
      differences.push_back("the row names " + std::string(failure.scenario) + ", which is no scenario");
    }
  }
  for (const std::string& scenario : scenarios) {
    if (auto difference = scenario_difference(row, scenario, run)) differences.push_back(std::move(*difference));
  }
  // The suite's status must agree with its report.
  const bool status_right = row.benign() ? run.exit_code == 0 : run.exit_code && *run.exit_code != 0;
  // A signal leaves exit_code empty, which suits neither kind of row: an empty optional is not
  // equal to 0, and the other branch asks for a value first.
  if (!status_right) {
    differences.push_back("the suite ended with " +
                          (run.exit_code ? "exit code " + std::to_string(*run.exit_code) : std::string("a signal")) +
                          (row.benign() ? ", expected 0" : ", expected a failure status"));
  }
  return differences;
}

std::vector<std::string> cases_to_run(const BrokenTool& row, const std::vector<std::string>& cases) {
  if (row.benign()) return cases;
  std::vector<std::string> named;
  for (const ExpectedFailure& failure : row.failures) {
    const bool registered = std::find(cases.begin(), cases.end(), failure.scenario) != cases.end();
    // A row with two texts for one case, such as prerelease_of_own_as_equal, names it twice but
    // runs it once.
    if (registered && std::find(named.begin(), named.end(), failure.scenario) == named.end()) {
      named.emplace_back(failure.scenario);
    }
  }
  // Empty when none of the row's names is registered. run_suite would read that as every case, so
  // the caller has to check first.
  return named;
}

std::vector<std::string> robustness_row_differences(const BrokenTool& row, const std::vector<std::string>& scenarios,
                                                    const SuiteRun& sixteen, const std::vector<std::string>& cases,
                                                    const SuiteRun& robustness) {
  // A copy without failures counts as benign, so each of the sixteen must pass and the exit code
  // must be 0.
  BrokenTool passes_all = row;
  passes_all.failures.clear();
  std::vector<std::string> differences;
  for (std::string& difference : row_differences(passes_all, scenarios, sixteen)) {
    differences.push_back("sixteen: " + difference);
  }
  // A named case that is no case is reported by row_differences, since it
  // is not among those run.
  for (std::string& difference : row_differences(row, cases_to_run(row, cases), robustness)) {
    differences.push_back(std::move(difference));
  }
  return differences;
}

}  // namespace matrix
