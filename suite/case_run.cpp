#include "suite/case_run.h"

#include <optional>
#include <utility>

#include "suite/exception_text.h"
#include "toolkit/quote.h"

namespace suite {

namespace {

// The case's failure message, or nothing when it returned.
std::optional<std::string> call(const Trial& trial, CaseCapture& capture, CaseSettings settings) {
  CaseScope scope(capture, std::move(settings));
  try {
    trial.function();
    return std::nullopt;
  } catch (...) {
    return current_exception_text();
  }
}

CaseOutcome judge(const ExpectedFailure& expected, std::optional<std::string> failure) {
  using Mode = ExpectedFailure::Mode;
  if (expected.mode == Mode::none) return failure ? CaseOutcome{false, std::move(*failure)} : CaseOutcome{true, {}};
  if (!failure) return {false, "test did not fail as expected"};
  if (expected.mode == Mode::any || expected.text == nullptr) return {true, {}};
  if (failure->find(expected.text) != std::string::npos) return {true, {}};
  return {false, "failure message did not contain the expected text\n   message: " + toolkit::quoted(*failure) +
                     "\n  expected: " + toolkit::quoted(expected.text)};
}

}  // namespace

CaseOutcome run_case(const Trial& trial, CaseCapture& capture, CaseSettings settings) {
  return judge(trial.expected_failure, call(trial, capture, std::move(settings)));
}

}  // namespace suite
