#pragma once
// A table case's own report, made from its rows' (table_rows.h): failed
// when any row failed, with the failed rows' messages in row order, one a
// line (a single failed row's message is the case's as it is), and the
// first failed row's output, run records and kept homes, as the case
// showed them when that row ended it, and the rules the failed rows
// name, each once, in row order; ignored when the case is; passed
// otherwise, also when every row was skipped or none was selected. It runs
// nothing itself; its time is its rows'.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "suite/case_report.h"
#include "suite/selection.h"

namespace suite {

CaseReport table_report(const Trial& table, bool runs, const std::vector<const CaseReport*>& rows);

// Which of a round's selected trials are rows of which selected table case
// (positions in the selection), counted down as the rows end, from any
// worker.
class TableRows {
 public:
  explicit TableRows(const Selection& selection);

  const std::vector<std::size_t>& rows_of(std::size_t table) const { return rows_of_[table]; }
  // The selected table cases none of whose rows is selected.
  std::vector<std::size_t> without_rows() const;
  // Row `row` has ended and been reported: its table, when it was the
  // table's last row to end.
  std::optional<std::size_t> row_ended(std::size_t row);

 private:
  const Selection& selection_;
  std::vector<std::optional<std::size_t>> table_of_;
  std::vector<std::vector<std::size_t>> rows_of_;
  std::unique_ptr<std::atomic<std::size_t>[]> pending_;
};

}  // namespace suite
