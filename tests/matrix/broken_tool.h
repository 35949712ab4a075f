#pragma once
// One row of the broken-tool matrix: a broken tool (a wrapper script around
// our vesk in tests/broken_tools/, with its variant in environment variables)
// and the scenarios it must make fail, each with a text its failure message
// must contain (a scenario listed twice must say both texts).
//
// A row targets one suite. A row of the sixteen (version_changelog): every
// scenario not listed must pass; a benign variant lists none. A row of the
// robustness suite (version_changelog_robustness): all sixteen must pass,
// and each listed case must fail; only the listed cases are run (a fault
// may well break other robustness cases too), except for a benign variant,
// which must pass every case.

#include <string_view>
#include <utility>
#include <vector>

namespace matrix {

struct ExpectedFailure {
  std::string_view scenario;
  std::string_view text;  // must occur in the scenario's failure message
};

enum class TargetSuite { sixteen, robustness };

struct BrokenTool {
  std::string_view name;    // the row's name, unique
  std::string_view script;  // tests/broken_tools/<script>.sh
  std::string_view fault;   // what is wrong with the tool, in a few words
  std::vector<std::pair<std::string_view, std::string_view>> environment;  // set for the suite run
  std::vector<ExpectedFailure> failures;
  TargetSuite target = TargetSuite::sixteen;

  bool benign() const noexcept { return failures.empty(); }
};

// The rows of the sixteen, in the order they are reported
// (broken_tool_table.cpp).
const std::vector<BrokenTool>& broken_tools();

// The rows of the robustness suite, reported after those of the sixteen
// (robustness_tool_table.cpp).
const std::vector<BrokenTool>& robustness_tools();

}  // namespace matrix
