#pragma once
// The loop every table case runs: each row of its table, under the row's
// label as the current input (input_trace.h), in a fresh Stage holding the mismatch of fixtures/mismatch_home.h, with
// `with_spool` a spool of other senders' rows in the tool's own shape
// (other_senders.h). The caller holds ENV_LOCK for the whole table.

#include <optional>
#include <string_view>

#include "robustness/judging/expectation.h"
#include "robustness/inputs/other_senders.h"
#include "robustness/stage/stage.h"

namespace robustness {

// `attempt(stage, row)` for every row; rows have a `label`.
template <class Rows, class Attempt>
void each_in_mismatch(std::string_view kind, const Rows& rows, bool with_spool, Attempt&& attempt) {
  std::optional<OtherSendersSpool> others;
  if (with_spool) others.emplace();
  for (const auto& row : rows) {
    const InputScope input(kind, row.label);
    const Stage stage;
    fixtures::make_mismatch_home(stage.home());
    if (others) others->write_to(self_spool(stage.home()));
    attempt(stage, row);
  }
}

}  // namespace robustness
