#pragma once
// One row of the broken-tool matrix: a broken tool (a wrapper script around
// our vesk in tests/broken_tools/, with its variant in environment variables)
// and the scenarios it must make fail, each with a text its failure message
// must contain (a scenario listed twice must say both texts). Every scenario
// not listed must pass; a benign variant lists none.

#include <string_view>
#include <utility>
#include <vector>

namespace matrix {

struct ExpectedFailure {
  std::string_view scenario;
  std::string_view text;  // must occur in the scenario's failure message
};

struct BrokenTool {
  std::string_view name;    // the row's name, unique
  std::string_view script;  // tests/broken_tools/<script>.sh
  std::string_view fault;   // what is wrong with the tool, in a few words
  std::vector<std::pair<std::string_view, std::string_view>> environment;  // set for the suite run
  std::vector<ExpectedFailure> failures;

  bool benign() const noexcept { return failures.empty(); }
};

// The matrix, in the order it is reported.
const std::vector<BrokenTool>& broken_tools();

}  // namespace matrix
