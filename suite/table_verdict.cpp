/*
 * Links the rows of a selection to their table cases, counts each table's rows down as they end,
 * and folds the rows' reports into one. The constructor fixes the links; row_ended then gives a
 * table's position to the caller that ended its last row. A table with no linked rows gets no such
 * call, so without_rows lists it.
 */
#include "suite/table_verdict.h"

#include <algorithm>
#include <map>

namespace suite {

CaseReport table_report(const Trial& table, bool runs, const std::vector<const CaseReport*>& rows) {
  CaseReport report;
  report.trial = &table;
  report.of_rows = true;
  report.status = runs ? CaseStatus::passed : CaseStatus::ignored;
  for (const CaseReport* row : rows) {
    report.seconds += row->seconds;
    if (row->status != CaseStatus::failed) continue;
    // The status doubles as the mark of an earlier failure, so it is set only after this test.
    if (report.status == CaseStatus::failed) {
      report.message += '\n';
    } else {
      report.capture = row->capture;  // what the case's block showed when its first failure ended it
      report.capture.tool_seconds = 0;  // counted with the row
    }
    report.status = CaseStatus::failed;
    report.message += row->message;
    for (const toolkit::RuleLabel& rule : row->rules) {
      if (std::ranges::find(report.rules, rule) == report.rules.end()) report.rules.push_back(rule);
    }
  }
  return report;
}

TableRows::TableRows(const Selection& selection)
    : selection_(selection),
      table_of_(selection.trials.size()),
      rows_of_(selection.trials.size()),
      pending_(std::make_unique<std::atomic<std::size_t>[]>(selection.trials.size())) {
  std::map<const Trial*, std::size_t> tables;
  for (std::size_t i = 0; i < selection.trials.size(); ++i) {
    const Trial& trial = *selection.trials[i];
    // A table is known only once the loop has reached it: a row placed before its table stays
    // without one.
    if (trial.rows != nullptr) tables.emplace(&trial, i);
    const auto table = trial.table == nullptr ? tables.end() : tables.find(trial.table);
    if (table == tables.end()) continue;
    table_of_[i] = table->second;
    rows_of_[table->second].push_back(i);
    ++pending_[table->second];
  }
}

std::vector<std::size_t> TableRows::without_rows() const {
  std::vector<std::size_t> tables;
  for (std::size_t i = 0; i < rows_of_.size(); ++i)
    if (selection_.trials[i]->rows != nullptr && rows_of_[i].empty()) tables.push_back(i);
  return tables;
}

std::optional<std::size_t> TableRows::row_ended(std::size_t row) {
  const std::optional<std::size_t> table = table_of_[row];
  // fetch_sub returns the count before it: two rows see 2, then 1, so one caller gets the table.
  // Call it once a row. acq_rel shows that caller what other workers wrote before their calls.
  if (table && pending_[*table].fetch_sub(1, std::memory_order_acq_rel) == 1) return table;
  return std::nullopt;
}

}  // namespace suite
