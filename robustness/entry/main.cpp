// The robustness suite's entry: adopts what its tools leave behind, so that
// each run can end it (runs started side by side are swept once all of them
// have ended, runner/orphan_reaper.h), and hands its registry to the harness.
#include <iostream>

#include "fixtures/sandbox.h"
#include "robustness/entry/registry.h"
#include "suite/harness.h"
#include "toolkit/interrupt.h"
#include "runner/orphan_reaper.h"

int main(int argc, char** argv) {
  runner::adopt_orphans_or_warn(std::cerr);
  toolkit::on_last_resort(runner::end_every_child);
  const suite::SuiteIdentity identity = fixtures::suite_identity(
      "version_changelog_robustness", "Runs the version_changelog robustness cases against vesk.");
  return suite::run_harness(argc, argv, identity, robustness::registry());
}
