#pragma once
// Rows as trials. A table case (Trial::rows) is listed, selected and
// reported as itself and as one trial per row, named `CASE/LABEL` with the
// row's label as it is (`payload_hostile_inputs_are_survived/empty`). A
// row's trial calls the case's function with current_row() naming the row,
// and the case runs that row alone. The case's own verdict is its rows':
// it fails when any selected row failed, with their messages, one a line,
// and it runs nothing itself.
//
// Filters match the whole `CASE/LABEL` name (by substring, or whole under
// --exact); selecting a table case selects each of its rows too, and
// skipping it skips them.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/trial.h"

namespace suite {

// The registry with each table case followed by its rows' trials; it lives
// as long as the registry.
class TrialsWithRows {
 public:
  explicit TrialsWithRows(Registry registry);
  TrialsWithRows(const TrialsWithRows&) = delete;
  TrialsWithRows& operator=(const TrialsWithRows&) = delete;

  Registry trials() const noexcept { return trials_; }

 private:
  std::deque<std::string> texts_;  // the rows' names and labels, at fixed addresses
  std::vector<Trial> trials_;
};

// The label of the row the running case is to run; none outside a row's
// trial (the case then runs every row).
std::optional<std::string_view> current_row();

}  // namespace suite
