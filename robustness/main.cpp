// The robustness suite's entry: hands its registry to the harness. Its
// concurrency cases run tools side by side, so unlike the sixteen's entry it
// adopts no orphans: ending "every child left" after one run would kill the
// runs beside it (tool/orphan_reaper.h). Each run's process group is still
// killed when the run ends.
#include "robustness/registry.h"
#include "suite/harness.h"

int main(int argc, char** argv) { return suite::run_harness(argc, argv, robustness::registry()); }
