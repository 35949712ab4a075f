#pragma once
// The harness's end of the case adapter: calls one trial's function with its
// capture installed, catches whatever it throws, and judges the outcome
// against what the trial expects.

#include <optional>
#include <string>
#include <vector>

#include "suite/case_capture.h"
#include "suite/trial.h"
#include "toolkit/failure.h"

namespace suite {

struct CaseOutcome {
  bool passed = false;
  std::string message;  // empty for a pass
  std::vector<toolkit::RuleLabel> rules;  // the rules the failure names (toolkit::Failure::rules)
  std::optional<std::string> skipped;  // the reason, when the case skipped itself (skip_case)
};

// What was not kept for replay goes before it returns.
CaseOutcome run_case(const Trial& trial, CaseCapture& capture, CaseSettings settings = {});

}  // namespace suite
