#pragma once
// One table of the matrix as markdown for the README: each fault, its
// broken tool, and the scenarios (or robustness cases) that catch it.

#include <cstddef>
#include <string>
#include <vector>

#include "tests/matrix/broken_tool.h"

namespace matrix {

// How many cases each suite registers, as its `--list` names them: a benign
// row says it passes them all.
struct RegistryCounts {
  std::size_t scenarios = 0;
  std::size_t robustness_cases = 0;
};

std::string coverage_markdown(const std::vector<BrokenTool>& rows, const RegistryCounts& counts);

}  // namespace matrix
