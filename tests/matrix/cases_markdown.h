#pragma once
// The README's table of robustness cases as markdown: each case the suite
// registers, with what it proves (the summary in its mark, collected by the
// build into robustness/case_summaries.h).

#include <span>
#include <string>
#include <vector>

#include "suite/case_summary.h"

namespace matrix {

// In the order of `cases`, the names the suite's `--list` gives. Fails
// (toolkit::Failure), naming them, while a case has no summary, a summary
// names no case or a name has two.
std::string cases_markdown(std::span<const suite::CaseSummary> summaries, const std::vector<std::string>& cases);

}  // namespace matrix
