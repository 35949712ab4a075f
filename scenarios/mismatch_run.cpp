/*
 * Lays out a mismatch home in a fresh sandbox and runs the Stop hook there once, all during
 * construction.
 */
#include "scenarios/mismatch_run.h"

#include "fixtures/fixture_values.h"
#include "fixtures/hook_run.h"

namespace scenarios {

namespace {

runner::ToolOutput hook_run_in_mismatch_home(const std::filesystem::path& home, std::string_view perch,
                                             std::string_view old_version) {
  fixtures::make_mismatch_home(home, perch, old_version);
  return fixtures::run_hook_idle(home, fixtures::kSessionPayload);
}

}  // namespace

// box_ is declared before output_ and so is built first; swapping the members would hand the hook
// an unbuilt home.
MismatchRun::MismatchRun(std::string_view perch, std::string_view old_version)
    : box_(fixtures::kToolVersion), output_(hook_run_in_mismatch_home(box_.home(), perch, old_version)) {}

}  // namespace scenarios
