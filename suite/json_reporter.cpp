/*
 * Turns the run's callbacks into a stream of one-line JSON events. Each callback first builds its
 * whole event from its arguments, then takes the inherited mutex_ to write and flush it, so lines
 * from cases that end at the same time cannot mix and a reader sees each event at once. Optional
 * fields are added only where there is something to say. The closing summary also yields the
 * verdict that finished returns.
 */
#include "suite/json_reporter.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "suite/rule_count.h"

namespace suite {

namespace {

using Json = nlohmann::ordered_json;

// The indent of -1 keeps the object on one line, and line feeds inside strings are escaped, so the
// one added here is the only one. The replace handler matters because captured output can hold any
// bytes: the default handler would throw on invalid UTF-8. ordered_json keeps the fields in the
// order they were inserted.
std::string line(const Json& event) {
  return event.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// [{"kind":"ours","name":"…"},{"kind":"contract"}]: a name where the
// failure gives one.
Json rules_of(const std::vector<toolkit::RuleLabel>& rules) {
  Json list = Json::array();
  for (const toolkit::RuleLabel& rule : rules) {
    Json entry{{"kind", rule.kind}};
    if (!rule.name.empty()) entry["name"] = rule.name;
    list.push_back(std::move(entry));
  }
  return list;
}

// {"contract":2,"ours":1}: every kind of the suite's, 0 included.
Json counts_of(const RuleCounts& counts, std::span<const RuleKind> kinds) {
  // Starts as an object so that no kinds would give {} and not null. The counts are matched to the
  // kinds by index, so both must come from the same list.
  Json by_kind = Json::object();
  for (std::size_t i = 0; i < kinds.size(); ++i) by_kind[std::string(kinds[i].name)] = counts.of_kind[i];
  return by_kind;
}

// The default would also cover not_run, but case_ended returns before asking for that status.
const char* result_event(CaseStatus status) {
  switch (status) {
    case CaseStatus::passed: return "ok";
    case CaseStatus::failed: return "failed";
    default: return "ignored";
  }
}

}  // namespace

JsonReporter::JsonReporter(std::ostream& out, std::ostream& err, bool show_output, Terminals terminals)
    : Reporter(out, err, terminals), show_output_(show_output) {}

void JsonReporter::started(const RoundStart& round) {
  Json event{{"type", "suite"}, {"event", "started"}, {"test_count", round.count}};
  // Tests whether a seed is present, not its value, so a seed of 0 is still reported.
  if (round.shuffle_seed) event["shuffle_seed"] = *round.shuffle_seed;
  if (round.round != 0) event["round"] = round.round;
  std::lock_guard lock(mutex_);
  out_ << line(event) << std::flush;
}

void JsonReporter::case_started(const Trial& trial) {
  const Json event{{"type", "test"}, {"event", "started"}, {"name", trial.name}};
  std::lock_guard lock(mutex_);
  out_ << line(event) << std::flush;
}

void JsonReporter::case_ended(const CaseReport& report) {
  // A case that never ran gets no event of its own; it shows only in the summary's not_run.
  if (report.status == CaseStatus::not_run) return;
  Json event{{"type", "test"}, {"name", report.trial->name}, {"event", result_event(report.status)}};
  if (report.status == CaseStatus::ignored) {
    if (const std::string reason = ignore_reason(report); !reason.empty()) event["message"] = reason;
  } else {
    event["exec_time"] = report.seconds;
  }
  if (report.status == CaseStatus::failed && !report.rules.empty()) event["rules"] = rules_of(report.rules);
  // A failure has this field even when its block is empty; a pass needs both the option and some
  // content.
  if (report.status == CaseStatus::failed || (report.status == CaseStatus::passed && show_output_ &&
                                              has_block_content(report)))
    event["stdout"] = case_block_text(report);
  // Held across the warnings too, so they are written before another case's event can come
  // between.
  std::lock_guard lock(mutex_);
  out_ << line(event) << std::flush;
  write_warnings(report);
}

bool JsonReporter::finished(const std::vector<CaseReport>& reports, const RunSummary& summary) {
  const OutcomeCounts counts = count_outcomes(reports);
  // Only failures decide the event and the return value: 3 passed, 2 ignored and 4 not run still
  // give "ok" and true.
  Json event{{"type", "suite"},
             {"event", counts.failed == 0 ? "ok" : "failed"},
             {"passed", counts.passed},
             {"failed", counts.failed},
             {"ignored", counts.ignored},
             {"measured", 0},
             {"filtered_out", summary.filtered_out},
             {"exec_time", summary.seconds}};
  if (counts.not_run != 0) event["not_run"] = counts.not_run;
  if (!summary.rules.empty()) {
    const RuleCounts by_rule = count_rules(reports, summary.rules);
    event["failed_by_rule_kind"] = counts_of(by_rule, summary.rules);
    if (by_rule.unnamed != 0) event["failed_naming_no_rule"] = by_rule.unnamed;
  }
  if (summary.tool_seconds) event["tool_time"] = *summary.tool_seconds;
  std::lock_guard lock(mutex_);
  out_ << line(event) << std::flush;
  return counts.failed == 0;
}

}  // namespace suite
