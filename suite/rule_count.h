#pragma once
// The failed trials of a round by the kind of rule each is counted under
// (the first its failure names), as the console report's "failures: …"
// line, the JSON stream's summary and the JUnit report's properties give
// them. Each failed trial once: a table case's own line repeats its rows'.

#include <cstddef>
#include <span>
#include <vector>

#include "suite/case_report.h"
#include "suite/suite_identity.h"

namespace suite {

struct RuleCounts {
  std::size_t failed = 0;            // the failed trials
  std::vector<std::size_t> of_kind;  // per kind, in the suite's order
  std::size_t unnamed = 0;           // those naming no rule, or one of no kind of the suite's
};

RuleCounts count_rules(const std::vector<CaseReport>& reports, std::span<const RuleKind> kinds);

}  // namespace suite
