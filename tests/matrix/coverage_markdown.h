#pragma once
// The matrix as a markdown table for the README: each fault, its broken
// tool, and the scenarios that catch it.

#include <string>
#include <vector>

#include "tests/matrix/broken_tool.h"

namespace matrix {

std::string coverage_markdown(const std::vector<BrokenTool>& rows);

}  // namespace matrix
