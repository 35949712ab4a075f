#include "suite/junit_report.h"

#include <cstdio>

#include "suite/atomic_file.h"
#include "suite/kept_text.h"
#include "suite/xml_escape.h"

namespace suite {

namespace {

std::string seconds_text(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  return buffer;
}

constexpr const char* kNotRun = "not run: --fail-fast stopped the run at the first failure";

std::string counts(std::size_t tests, const OutcomeCounts& outcomes, double seconds) {
  return "tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(outcomes.failed) +
         "\" errors=\"0\" skipped=\"" + std::to_string(outcomes.ignored + outcomes.not_run) + "\" time=\"" +
         seconds_text(seconds) + "\"";
}

// The message, the records of the case's tool runs, and what was kept.
std::string failure_text(const CaseReport& report) {
  std::string text = report.message;
  if (!report.capture.tool_runs.empty()) text += "\n";
  for (const std::string& record : report.capture.tool_runs) text += "\n" + record;
  std::string kept = kept_text(report.capture);
  if (!kept.empty()) {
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
  const Trial& trial = *report.trial;
  xml += "    <testcase name=\"" + xml_escape(trial.name) + "\" classname=\"" + xml_escape(suite_name) +
         "\"" + source_attributes(trial) + " time=\"" + seconds_text(report.seconds) + "\">\n";
  if (report.status == CaseStatus::failed)
    xml += "      <failure type=\"failure\" message=\"" + xml_escape(report.message) + "\">" +
           xml_escape(failure_text(report)) + "</failure>\n";
  if (report.status == CaseStatus::ignored) {
    xml += "      <skipped";
    if (const std::string reason = ignore_reason(report); !reason.empty()) xml += " message=\"" + xml_escape(reason) + "\"";
    xml += "/>\n";
  }
  if (report.status == CaseStatus::not_run) xml += std::string("      <skipped message=\"") + kNotRun + "\"/>\n";
  if (!report.capture.output.empty())
    xml += "      <system-out>" + xml_escape(report.capture.output) + "</system-out>\n";
  xml += "    </testcase>\n";
}

}  // namespace

std::string render_junit(std::string_view suite_name, const std::vector<JunitRound>& rounds, double seconds) {
  std::string name = xml_escape(suite_name);
  std::size_t tests = 0;
  OutcomeCounts all;
  for (const JunitRound& round : rounds) {
    const OutcomeCounts outcomes = count_outcomes(round.reports);
    tests += round.reports.size();
    all.failed += outcomes.failed;
    all.ignored += outcomes.ignored;
    all.not_run += outcomes.not_run;
  }
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"" + name + "\" " + counts(tests, all, seconds) + ">\n";
  for (const JunitRound& round : rounds) {
    const std::string round_name = round.round == 0 ? name : name + " (round " + std::to_string(round.round) + ")";
    xml += "  <testsuite name=\"" + round_name + "\" " +
           counts(round.reports.size(), count_outcomes(round.reports), round.seconds) + ">\n";
    for (const auto& report : round.reports) append_case(xml, suite_name, report);
    xml += "  </testsuite>\n";
  }
  xml += "</testsuites>\n";
  return xml;
}

void write_junit(const std::filesystem::path& path, std::string_view suite_name,
                 const std::vector<JunitRound>& rounds, double seconds) {
  write_file_atomically(path, render_junit(suite_name, rounds, seconds));
}

}  // namespace suite
