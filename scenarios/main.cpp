// The suite's entry: adopts what its tools leave behind, so that each run can
// end it (tool runs never overlap here), and hands the registry to the harness.
#include <iostream>

#include "fixtures/sandbox.h"
#include "scenarios/registry.h"
#include "suite/harness.h"
#include "toolkit/interrupt.h"
#include "runner/orphan_reaper.h"

namespace {

constexpr std::string_view kDescription =
    "Runs the sixteen version_changelog scenarios against vesk: its Stop hook (vesk hook-idle) stays quiet\n"
    "on standard output and queues one version-change block into the session's perch spool when its\n"
    "version differs from the sentinel's; vesk version-remind validates and records a version.\n"
    "Each scenario runs in a fresh home of its own, one at a time.";

constexpr suite::VariableNote kVariables[] = {fixtures::kToolPathNote, fixtures::kTimeLimitNote};

}  // namespace

int main(int argc, char** argv) {
  runner::adopt_orphans_or_warn(std::cerr);
  toolkit::on_last_resort(runner::end_every_child);
  const suite::SuiteIdentity identity = fixtures::suite_identity("version_changelog", kDescription, kVariables);
  return suite::run_harness(argc, argv, identity, scenarios::registry());
}
