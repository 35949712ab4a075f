#pragma once
// Runs a suite once against one broken tool and reads its report.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/matrix/broken_tool.h"
#include "tests/matrix/row_verdict.h"

namespace matrix {

struct MatrixPaths {
  std::filesystem::path suite;             // the version_changelog executable (the sixteen)
  std::filesystem::path robustness_suite;  // the version_changelog_robustness executable
  std::filesystem::path vesk;              // our real vesk, which the broken tools wrap
  std::filesystem::path faulty_vesk;       // the test build of vesk with the fault switch
  std::filesystem::path tools;             // the broken tools' directory
};

// `suite` with VESK_EXE naming the row's script, VESK_REAL our vesk,
// VESK_FAULTY the test build and the row's environment; only the `cases`
// named, whole names, or every case when there are none. A suite that
// cannot run, or outlives its time limit, ends in toolkit::Failure.
SuiteRun run_suite(const std::filesystem::path& suite, const MatrixPaths& paths, const BrokenTool& row,
                   const std::vector<std::string>& cases = {});

// A suite's registered case names, from `--list`, without the rows of its
// table cases, whose verdict is their case's.
std::vector<std::string> list_scenarios(const std::filesystem::path& suite);

}  // namespace matrix
