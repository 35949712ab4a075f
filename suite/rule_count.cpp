/*
 * Tallies failed trials under the first rule kind each failure names.
 */
#include "suite/rule_count.h"

namespace suite {

RuleCounts count_rules(const std::vector<CaseReport>& reports, std::span<const RuleKind> kinds) {
  RuleCounts counts;
  counts.of_kind.assign(kinds.size(), 0);
  for (const auto& r : reports) {
    if (r.status != CaseStatus::failed || r.of_rows) continue;
    ++counts.failed;
    // With two kinds, a first rule of the second stops at 1; no match reaches 2, unnamed.
    std::size_t kind = 0;
    while (kind < kinds.size() && (r.rules.empty() || kinds[kind].name != r.rules.front().kind)) ++kind;
    ++(kind < kinds.size() ? counts.of_kind[kind] : counts.unnamed);
  }
  return counts;
}

}  // namespace suite
