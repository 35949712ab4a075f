/*
 * Runs one trial inside a CaseScope and reduces what happens to a CaseOutcome in two steps: call()
 * turns a return or a throw into an Ending, and judge() compares that with the failure the trial
 * expects. The scope ends with call(), so the case is no longer current when it is judged.
 */
#include "suite/case_run.h"

#include <optional>
#include <utility>

#include "suite/case_context.h"
#include "suite/exception_text.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"

namespace suite {

namespace {

struct Ending {
  std::optional<std::string> failure;  // the message; none when it returned
  std::optional<std::string> skipped;  // the reason, when it skipped itself
  std::vector<toolkit::RuleLabel> rules;  // the rules the failure names
};

Ending call(const Trial& trial, CaseCapture& capture, CaseSettings settings) {
  CaseScope scope(capture, std::move(settings));
  try {
    trial.function();
    return {};
  } catch (CaseSkipped& skipped) {
    return {std::nullopt, std::move(skipped.reason), {}};
  } catch (const toolkit::Failure& failure) {
    return {failure.text(), std::nullopt, failure.rules()};
  } catch (...) {
    return {current_exception_text(), std::nullopt, {}};
  }
}

CaseOutcome outcome(bool passed, std::string message = {}) {
  CaseOutcome result;
  result.passed = passed;
  result.message = std::move(message);
  return result;
}

// Under Mode::any, or with no text given, whatever failure occurred is a pass. Otherwise the text
// need only occur somewhere in the message: expecting "exit 1" accepts "arg must exit 1; got 2".
CaseOutcome judge(const ExpectedFailure& expected, std::optional<std::string> failure) {
  using Mode = ExpectedFailure::Mode;
  if (expected.mode == Mode::none) return failure ? outcome(false, std::move(*failure)) : outcome(true);
  if (!failure) return outcome(false, "test did not fail as expected");
  if (expected.mode == Mode::any || expected.text == nullptr) return outcome(true);
  if (failure->find(expected.text) != std::string::npos) return outcome(true);
  return outcome(false, "failure message did not contain the expected text\n   message: " + toolkit::quoted(*failure) +
                            "\n  expected: " + toolkit::quoted(expected.text));
}

}  // namespace

CaseOutcome run_case(const Trial& trial, CaseCapture& capture, CaseSettings settings) {
  Ending ending = call(trial, capture, std::move(settings));
  // Taken before judge(), which would fail a skipped trial that expects a failure, as a skip
  // carries no failure message.
  if (ending.skipped) {
    CaseOutcome skipped = outcome(true);
    skipped.skipped = std::move(ending.skipped);
    return skipped;
  }
  CaseOutcome judged = judge(trial.expected_failure, std::move(ending.failure));
  // When a failure was expected, a bad verdict is about that expectation, so the rules the case
  // named are left out.
  if (!judged.passed && trial.expected_failure.mode == ExpectedFailure::Mode::none) judged.rules = std::move(ending.rules);
  return judged;
}

}  // namespace suite
