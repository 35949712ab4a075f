#pragma once
// One table of the matrix as markdown for the README: each fault, its
// broken tool, and the scenarios (or robustness cases) that catch it.

#include <string>
#include <vector>

#include "tests/matrix/broken_tool.h"

namespace matrix {

std::string coverage_markdown(const std::vector<BrokenTool>& rows);

}  // namespace matrix
