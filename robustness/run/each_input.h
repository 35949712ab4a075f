#pragma once
// The loop every table case runs: each row of its table, under the row's
// label as the current input (input_trace.h), in a fresh Stage holding the mismatch of fixtures/mismatch_home.h, with
// `with_spool` a spool of other senders' rows in the tool's own shape
// (other_senders.h). The caller holds ENV_LOCK for the whole table.
//
// Each row is a trial of its own (suite/table_rows.h): in a row's trial
// the loop runs that row alone, and labels_of gives the case's `NAME_rows`,
// which its mark (VC_TABLE_CASE) declares. A row that cannot be made
// here ends with suite::skip_case, which reports its trial as skipped; run
// outside a row's trial, the loop runs every row and notes such a row in
// the case's output instead. each_row is the same loop for a table case
// that makes its stages itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "robustness/judging/expectation.h"
#include "robustness/inputs/other_senders.h"
#include "robustness/stage/stage.h"
#include "suite/case_context.h"
#include "suite/table_rows.h"
#include "toolkit/failure.h"
#include "toolkit/quote.h"

namespace robustness {

// The rows' labels, in the table's order.
template <class Rows>
std::vector<std::string> labels_of(const Rows& rows) {
  std::vector<std::string> labels;
  for (const auto& row : rows) labels.emplace_back(row.label);
  return labels;
}

// `attempt(row)` for the row suite::current_row() names, or for every
// row; rows have a `label`. The loop of every table case, each_in_mismatch's too.
template <class Rows, class Attempt>
void each_row(const Rows& rows, Attempt&& attempt) {
  const std::optional<std::string_view> only = suite::current_row();
  bool found = false;
  for (const auto& row : rows) {
    if (only && row.label != *only) continue;
    found = true;
    try {
      attempt(row);
    } catch (const suite::CaseSkipped& skipped) {
      if (only) throw;
      suite::case_write(toolkit::quoted(row.label) + " skipped: " + skipped.reason + "\n");
    }
  }
  if (only && !found) toolkit::fail("the table has no row labelled " + toolkit::quoted(*only));
}

// `attempt(stage, row)` in the row's Stage, under the row as the current
// input, for the row suite::current_row() names, or for every row.
template <class Rows, class Attempt>
void each_in_mismatch(std::string_view kind, const Rows& rows, bool with_spool, Attempt&& attempt) {
  std::optional<OtherSendersSpool> others;
  each_row(rows, [&](const auto& row) {
    if (with_spool && !others) others.emplace();
    const InputScope input(kind, row.label);
    const Stage stage;
    fixtures::make_mismatch_home(stage.home());
    if (others) others->write_to(self_spool(stage.home()));
    attempt(stage, row);
  });
}

}  // namespace robustness
