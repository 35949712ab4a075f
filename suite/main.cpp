// The suite's entry: adopts what its tools leave behind, so that each run can
// end it (tool runs never overlap here), and hands the registry to the harness.
#include <cerrno>
#include <iostream>

#include "scenarios/registry.h"
#include "suite/harness.h"
#include "suite/system_error.h"
#include "tool/orphan_reaper.h"

int main(int argc, char** argv) {
  if (!tool::adopt_orphans()) {
    // The cases still run; only processes that left a tool's group escape.
    std::cerr << "warning: cannot adopt the processes tools leave behind: " << suite::system_error_text(errno)
              << '\n';
  }
  return suite::run_harness(argc, argv, scenarios::registry());
}
