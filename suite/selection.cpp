#include "suite/selection.h"

#include <algorithm>
#include <string_view>

namespace suite {

namespace {

bool matches(std::string_view name, std::string_view filter, bool exact) {
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

bool matches_any(std::string_view name, const std::vector<std::string>& filters, bool exact) {
  return std::any_of(filters.begin(), filters.end(), [&](const std::string& f) { return matches(name, f, exact); });
}

bool selected(const Trial& trial, const HarnessOptions& options) {
  if (!options.filters.empty() && !matches_any(trial.name, options.filters, options.exact)) return false;
  if (matches_any(trial.name, options.skips, options.exact)) return false;
  return options.ignored != IgnoredChoice::only || trial.ignored;
}

}  // namespace

Selection select_trials(Registry registry, const HarnessOptions& options) {
  Selection selection;
  std::size_t dealt = 0;  // the selected cases dealt round robin so far
  for (const Trial& trial : registry) {
    if (selected(trial, options) && (trial.split_across_shards || in_shard(dealt++, options.shard)))
      selection.trials.push_back(&trial);
    else
      ++selection.filtered_out;
  }
  return selection;
}

bool runs(const Trial& trial, const HarnessOptions& options) {
  return !trial.ignored || options.ignored != IgnoredChoice::skip;
}

}  // namespace suite
