#pragma once
// How one selected case ended, as the reports need it.

#include <cstddef>
#include <string>
#include <vector>

#include "suite/case_capture.h"
#include "suite/trial.h"
#include "toolkit/failure.h"

namespace suite {

// not_run: selected, but --fail-fast stopped the run before it started.
enum class CaseStatus { passed, failed, ignored, not_run };

struct CaseReport {
  const Trial* trial = nullptr;
  CaseStatus status = CaseStatus::ignored;
  std::string message;  // the failure's message; empty otherwise
  // The rules the failure names (toolkit::Failure::rules), the first the one
  // it is counted under; a table case's own line: its rows', each once.
  std::vector<toolkit::RuleLabel> rules;
  bool of_rows = false;  // a table case's own line, made from its rows' reports (table_verdict.h)
  CaseCapture capture;
  bool passed_through = false;  // --nocapture showed its output and records as they came
  std::string skip_reason;      // ignored because it found it cannot run here (skip_case)
  double seconds = 0;
};

struct OutcomeCounts {
  std::size_t passed = 0, failed = 0, ignored = 0, not_run = 0;
};

inline OutcomeCounts count_outcomes(const std::vector<CaseReport>& reports) {
  OutcomeCounts counts;
  for (const auto& r : reports) {
    counts.passed += r.status == CaseStatus::passed;
    counts.failed += r.status == CaseStatus::failed;
    counts.ignored += r.status == CaseStatus::ignored;
    counts.not_run += r.status == CaseStatus::not_run;
  }
  return counts;
}

// What a case's block shows below its "---- NAME stdout ----" line, and the
// JSON stream as its "stdout": the captured output (ending in a line feed),
// the records of its tool runs unless --nocapture printed them as they
// happened, the message and what was kept for inspection and replay.
std::string case_block_text(const CaseReport& report);

// Why an ignored case was not run, or skipped itself; empty when no reason
// was given.
std::string ignore_reason(const CaseReport& report);

// Whether the block has anything to show.
bool has_block_content(const CaseReport& report);

}  // namespace suite
