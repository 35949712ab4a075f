#pragma once
// Runs the suite once against one broken tool and reads its report.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/matrix/broken_tool.h"
#include "tests/matrix/row_verdict.h"

namespace matrix {

struct MatrixPaths {
  std::filesystem::path suite;  // the version_changelog executable
  std::filesystem::path vesk;   // our real vesk, which the broken tools wrap
  std::filesystem::path tools;  // the broken tools' directory
};

// The suite with VESK_EXE naming the row's script, VESK_REAL our vesk and the
// row's environment. A suite that cannot run, or outlives its time limit,
// ends in suite::Failure.
SuiteRun run_suite(const MatrixPaths& paths, const BrokenTool& row);

// The registered scenario names, from `--list`.
std::vector<std::string> list_scenarios(const MatrixPaths& paths);

}  // namespace matrix
