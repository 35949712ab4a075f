/*
 * Expands the registry into one flat list in which rows directly follow their table case, and
 * tells running code which row it is on.
 */
#include "suite/table_rows.h"

#include "suite/case_capture.h"

namespace suite {

TrialsWithRows::TrialsWithRows(Registry registry) {
  std::vector<std::size_t> table_of;  // per trial, its table's position, or its own
  for (const Trial& trial : registry) {
    // A table at position 2 with two rows gives table_of 2, 2, 2, turned into pointers at the end.
    const std::size_t table = trials_.size();
    trials_.push_back(trial);
    table_of.push_back(table);
    if (trial.rows == nullptr) continue;
    for (std::string& label : trial.rows()) {
      // A deque does not move its strings as it grows, so the c_str pointers kept in the trials
      // stay valid.
      const std::string& kept_label = texts_.emplace_back(std::move(label));
      Trial row = trial;
      row.rows = nullptr;
      row.name = texts_.emplace_back(std::string(trial.name) + "/" + kept_label).c_str();
      row.row = kept_label.c_str();
      trials_.push_back(row);
      table_of.push_back(table);
    }
  }
  // Once the vector no longer moves.
  for (std::size_t i = 0; i < trials_.size(); ++i) {
    if (trials_[i].row != nullptr) trials_[i].table = &trials_[table_of[i]];
  }
}

std::optional<std::string_view> current_row() {
  const CaseScope* scope = running_case();
  if (scope == nullptr || scope->settings().row == nullptr) return std::nullopt;
  return std::string_view(scope->settings().row);
}

}  // namespace suite
