#include "suite/selection.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace suite {

namespace {

bool matches(std::string_view name, std::string_view filter, bool exact) {
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

bool matches_any(std::string_view name, const std::vector<std::string>& filters, bool exact) {
  return std::any_of(filters.begin(), filters.end(), [&](const std::string& f) { return matches(name, f, exact); });
}

// No filters admit every name, and a skip beats a filter: without exact, filter "home" and skip
// "home_lock" keep "home_copy" but drop "home_lock_waits".
bool selected(const Trial& trial, const HarnessOptions& options) {
  if (!options.filters.empty() && !matches_any(trial.name, options.filters, options.exact)) return false;
  if (matches_any(trial.name, options.skips, options.exact)) return false;
  return options.ignored != IgnoredChoice::only || trial.ignored;
}

// A row follows its table case when the table is selected by name (into
// the table's shard, or out with it); otherwise it is selected, and dealt,
// by its own name. A skip of the table skips its rows.
std::optional<bool> as_its_table(const Trial& row, const std::map<const Trial*, bool>& tables,
                                 const HarnessOptions& options) {
  if (row.table == nullptr) return std::nullopt;
  if (matches_any(row.table->name, options.skips, options.exact)) return false;
  const auto table = tables.find(row.table);
  if (table == tables.end()) return std::nullopt;
  return table->second && !matches_any(row.name, options.skips, options.exact);
}

}  // namespace

Selection select_trials(Registry registry, const HarnessOptions& options) {
  Selection selection;
  std::size_t dealt = 0;  // the selected cases dealt round robin so far
  std::map<const Trial*, bool> tables;  // table cases selected by name: whether in this shard
  for (const Trial& trial : registry) {
    std::optional<bool> chosen = as_its_table(trial, tables, options);
    if (!chosen && selected(trial, options)) {
      chosen = trial.split_across_shards || in_shard(dealt++, options.shard);
      if (trial.rows != nullptr) tables.emplace(&trial, *chosen);
    }
    if (chosen.value_or(false))
      selection.trials.push_back(&trial);
    else
      ++selection.filtered_out;
  }
  return selection;
}

// Ignored trials stay selected under IgnoredChoice::skip; this is what holds them back.
bool runs(const Trial& trial, const HarnessOptions& options) {
  return !trial.ignored || options.ignored != IgnoredChoice::skip;
}

}  // namespace suite
