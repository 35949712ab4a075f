/*
 * Builds the whole XML report as one string in memory, then hands it to an atomic write in a
 * single step. The totals are counted from the same vector that later yields the testcase
 * elements, so the two agree. Names, messages and captured output go through xml_escape before
 * they enter the text, and a new text field must do the same.
 */
#include "suite/junit_report.h"

#include <cstdio>

#include "suite/atomic_file.h"
#include "suite/kept_text.h"
#include "suite/xml_escape.h"

namespace suite {

namespace {

// Rounds to milliseconds: 0.0126 gives 0.013. Text longer than 31 characters is cut, not written
// past the buffer.
std::string seconds_text(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  return buffer;
}

std::string counts(const std::vector<CaseReport>& reports, double seconds) {
  std::size_t failed = 0, ignored = 0;
  for (const auto& r : reports) {
    // Each comparison adds 0 or 1. Five reports with one failed and two ignored give tests 5,
    // failures 1 and skipped 2.
    failed += r.status == CaseStatus::failed;
    ignored += r.status == CaseStatus::ignored;
  }
  return "tests=\"" + std::to_string(reports.size()) + "\" failures=\"" + std::to_string(failed) +
         "\" errors=\"0\" skipped=\"" + std::to_string(ignored) + "\" time=\"" + seconds_text(seconds) + "\"";
}

// The message, the records of the case's tool runs, and what was kept.
std::string failure_text(const CaseReport& report) {
  std::string text = report.message;
  // Each record brings its own leading newline, so this extra one leaves a blank line after the
  // message.
  if (!report.capture.tool_runs.empty()) text += "\n";
  for (const std::string& record : report.capture.tool_runs) text += "\n" + record;
  std::string kept = kept_text(report.capture);
  if (!kept.empty()) {
    // Drops the newline that ends the last kept line; the check for empty must come first, as
    // pop_back on an empty string is undefined.
    kept.pop_back();
    text += "\n" + kept;
  }
  return text;
}

// Where the case's function is defined; nothing when that is not known.
std::string source_attributes(const Trial& trial) {
  if (trial.definition.file == nullptr) return {};
  return " file=\"" + xml_escape(trial.definition.file) + "\" line=\"" + std::to_string(trial.definition.line) + "\"";
}

void append_case(std::string& xml, std::string_view suite_name, const CaseReport& report) {
  // Dereferenced unchecked, so every report needs a trial that is still alive.
  const Trial& trial = *report.trial;
  xml += "    <testcase name=\"" + xml_escape(trial.name) + "\" classname=\"" + xml_escape(suite_name) +
         "\"" + source_attributes(trial) + " time=\"" + seconds_text(report.seconds) + "\">\n";
  if (report.status == CaseStatus::failed)
    xml += "      <failure type=\"failure\" message=\"" + xml_escape(report.message) + "\">" +
           xml_escape(failure_text(report)) + "</failure>\n";
  if (report.status == CaseStatus::ignored) {
    xml += "      <skipped";
    if (trial.ignore_reason != nullptr) xml += " message=\"" + xml_escape(trial.ignore_reason) + "\"";
    xml += "/>\n";
  }
  if (!report.capture.output.empty())
    xml += "      <system-out>" + xml_escape(report.capture.output) + "</system-out>\n";
  xml += "    </testcase>\n";
}

}  // namespace

std::string render_junit(std::string_view suite_name, const std::vector<CaseReport>& reports, double seconds) {
  std::string name = xml_escape(suite_name);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"" + name + "\" " + counts(reports, seconds) + ">\n";
  // With a single suite inside, both levels carry the same totals.
  xml += "  <testsuite name=\"" + name + "\" " + counts(reports, seconds) + ">\n";
  for (const auto& report : reports) append_case(xml, suite_name, report);
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

void write_junit(const std::filesystem::path& path, std::string_view suite_name,
                 const std::vector<CaseReport>& reports, double seconds) {
  write_file_atomically(path, render_junit(suite_name, reports, seconds));
}

}  // namespace suite
