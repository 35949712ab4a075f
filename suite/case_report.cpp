/*
 * Builds the text of a case's block and tells whether there is any, with one shared test for
 * tool-run records.
 */
#include "suite/case_report.h"

#include "suite/kept_text.h"

namespace suite {

namespace {

// Tool-run records, unless --nocapture printed them as they happened.
bool shows_records(const CaseReport& report) {
  return !report.passed_through && !report.capture.tool_runs.empty();
}

}  // namespace

std::string case_block_text(const CaseReport& report) {
  std::string text = report.capture.output;
  // Output that stops mid-line would otherwise run into the first record or the message.
  if (!text.empty() && text.back() != '\n') text += '\n';
  if (shows_records(report))
    for (const RecordedRun& record : report.capture.tool_runs) text += record.text();
  if (!report.message.empty()) text += report.message + '\n';
  text += kept_text(report.capture);
  return text;
}

std::string ignore_reason(const CaseReport& report) {
  // A reason found while running wins over the one the trial was registered with, which may be
  // null.
  if (!report.skip_reason.empty()) return report.skip_reason;
  return report.trial->ignore_reason != nullptr ? report.trial->ignore_reason : "";
}

bool has_block_content(const CaseReport& report) {
  return !report.capture.output.empty() || !report.message.empty() || !report.capture.kept_homes.empty() ||
         shows_records(report);
}

}  // namespace suite
