/*
 * Renders the rounds of a run into one XML string by appending fragments, then hands the finished
 * text to the atomic file writer. The rounds are walked twice, because the root element carries
 * the totals and has to be written before its children. The helpers return or append pieces that
 * bring their own indentation and line feed, so they can be strung together without separators.
 * Variable text is escaped at the point where it enters the XML, and helpers expect it raw.
 */
#include "suite/junit_report.h"

#include <cstdio>

#include "suite/atomic_file.h"
#include "suite/kept_text.h"
#include "suite/rule_count.h"
#include "suite/xml_escape.h"

namespace suite {

namespace {

// Rounds to milliseconds, so 1.23456 becomes "1.235"; a result too long for the buffer would be
// cut, not overrun it.
std::string seconds_text(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  return buffer;
}

// Goes into an attribute without escaping, so it must stay free of quotes, ampersands and angle
// brackets.
constexpr const char* kNotRun = "not run: --fail-fast stopped the run at the first failure";

// Cases left unrun count as skipped, as each gets a <skipped> element: 2 ignored and 3 not run
// give skipped="5". The text starts without a space, which the callers supply.
std::string counts(std::size_t tests, const OutcomeCounts& outcomes, double seconds) {
  return "tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(outcomes.failed) +
         "\" errors=\"0\" skipped=\"" + std::to_string(outcomes.ignored + outcomes.not_run) + "\" time=\"" +
         seconds_text(seconds) + "\"";
}

// The message, the records of the case's tool runs, and what was kept.
std::string failure_text(const CaseReport& report) {
  std::string text = report.message;
  // Together with the line feed before each record this leaves one blank line after the message;
  // the records themselves follow on consecutive lines.
  if (!report.capture.tool_runs.empty()) text += "\n";
  for (const RecordedRun& record : report.capture.tool_runs) text += "\n" + record.text();
  std::string kept = kept_text(report.capture);
  // The check guards pop_back, which is undefined on an empty string. Dropping the last character
  // keeps a closing line feed out of the element's text.
  if (!kept.empty()) {
    kept.pop_back();
    text += "\n" + kept;
  }
  return text;
}

// Where the case's function is defined; nothing when that is not known.
std::string source_attributes(const Trial& trial) {
  // Both results fit straight into the start tag: empty adds nothing, and otherwise the text
  // brings its own leading space.
  if (trial.definition.file == nullptr) return {};
  return " file=\"" + xml_escape(trial.definition.file) + "\" line=\"" + std::to_string(trial.definition.line) + "\"";
}

// Escapes the name and the value itself, so callers pass plain text; the indent is copied as it
// is.
std::string property(std::string_view indent, std::string_view name, std::string_view value) {
  return std::string(indent) + "<property name=\"" + xml_escape(name) + "\" value=\"" + xml_escape(value) + "\"/>\n";
}

// A failure's rules, each a rule_kind property followed by a rule property
// with its name where the failure gives one.
std::string rule_properties(const CaseReport& report) {
  // Returning early avoids an empty <properties> element. Order is what ties a name to its kind: a
  // named "ours" rule and an unnamed "contract" one give rule_kind, rule, rule_kind.
  if (report.status != CaseStatus::failed || report.rules.empty()) return {};
  std::string xml = "      <properties>\n";
  for (const toolkit::RuleLabel& rule : report.rules) {
    xml += property("        ", "rule_kind", rule.kind);
    if (!rule.name.empty()) xml += property("        ", "rule", rule.name);
  }
  return xml + "      </properties>\n";
}

// The round's failed trials by kind of rule: failed_by_rule_kind.KIND for
// every kind of the suite's, and failed_naming_no_rule where any names none.
std::string count_properties(const std::vector<CaseReport>& reports, std::span<const RuleKind> kinds) {
  if (kinds.empty()) return {};
  const RuleCounts counts = count_rules(reports, kinds);
  std::string xml = "    <properties>\n";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    xml += property("      ", "failed_by_rule_kind." + std::string(kinds[i].name), std::to_string(counts.of_kind[i]));
  }
  if (counts.unnamed != 0) xml += property("      ", "failed_naming_no_rule", std::to_string(counts.unnamed));
  return xml + "    </properties>\n";
}

// Needs report.trial to be set. A passed case gets no outcome element, which is how the format
// marks success. The classname is the plain suite name without the round, so a repeated case keeps
// the same identity in each round.
void append_case(std::string& xml, std::string_view suite_name, const CaseReport& report) {
  const Trial& trial = *report.trial;
  xml += "    <testcase name=\"" + xml_escape(trial.name) + "\" classname=\"" + xml_escape(suite_name) +
         "\"" + source_attributes(trial) + " time=\"" + seconds_text(report.seconds) + "\">\n";
  xml += rule_properties(report);
  // The message appears twice, alone in the attribute and again at the head of the longer body.
  if (report.status == CaseStatus::failed)
    xml += "      <failure type=\"failure\" message=\"" + xml_escape(report.message) + "\">" +
           xml_escape(failure_text(report)) + "</failure>\n";
  if (report.status == CaseStatus::ignored) {
    xml += "      <skipped";
    if (const std::string reason = ignore_reason(report); !reason.empty()) xml += " message=\"" + xml_escape(reason) + "\"";
    xml += "/>\n";
  }
  if (report.status == CaseStatus::not_run) xml += std::string("      <skipped message=\"") + kNotRun + "\"/>\n";
  // Written for any status that has captured output, not just for failures.
  if (!report.capture.output.empty())
    xml += "      <system-out>" + xml_escape(report.capture.output) + "</system-out>\n";
  xml += "    </testcase>\n";
}

}  // namespace

std::string render_junit(std::string_view suite_name, const std::vector<JunitRound>& rounds, double seconds,
                         std::span<const RuleKind> kinds) {
  // Escaped once for the suite elements. append_case gets the raw suite_name because it escapes
  // for itself; given this copy it would turn "A&amp;B" into "A&amp;amp;B".
  std::string name = xml_escape(suite_name);
  std::size_t tests = 0;
  // Its passed count is left alone, since counts does not read it.
  OutcomeCounts all;
  for (const JunitRound& round : rounds) {
    const OutcomeCounts outcomes = count_outcomes(round.reports);
    // Every report counts, run or not: two rounds of 10 cases give tests="20".
    tests += round.reports.size();
    all.failed += outcomes.failed;
    all.ignored += outcomes.ignored;
    all.not_run += outcomes.not_run;
  }
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The time here is the caller's figure for the whole run, not a sum over the rounds.
  xml += "<testsuites name=\"" + name + "\" " + counts(tests, all, seconds) + ">\n";
  for (const JunitRound& round : rounds) {
    const std::string round_name = round.round == 0 ? name : name + " (round " + std::to_string(round.round) + ")";
    xml += "  <testsuite name=\"" + round_name + "\" " +
           counts(round.reports.size(), count_outcomes(round.reports), round.seconds) + ">\n";
    xml += count_properties(round.reports, kinds);
    for (const auto& report : round.reports) append_case(xml, suite_name, report);
    xml += "  </testsuite>\n";
  }
  xml += "</testsuites>\n";
  return xml;
}

void write_junit(const std::filesystem::path& path, std::string_view suite_name,
                 const std::vector<JunitRound>& rounds, double seconds, std::span<const RuleKind> kinds) {
  // The text is complete before the writer is called, so an exception while rendering leaves the
  // path untouched.
  write_file_atomically(path, render_junit(suite_name, rounds, seconds, kinds));
}

}  // namespace suite
