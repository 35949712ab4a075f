// The suite's entry: adopts what its tools leave behind, so that each run can
// end it (tool runs never overlap here), and hands the registry to the harness.
#include <iostream>

#include "fixtures/sandbox.h"
#include "scenarios/registry.h"
#include "suite/harness.h"
#include "toolkit/interrupt.h"
#include "runner/orphan_reaper.h"

int main(int argc, char** argv) {
  runner::adopt_orphans_or_warn(std::cerr);
  toolkit::on_last_resort(runner::end_every_child);
  const suite::SuiteIdentity identity =
      fixtures::suite_identity("version_changelog", "Runs the version_changelog scenarios against vesk.");
  return suite::run_harness(argc, argv, identity, scenarios::registry());
}
