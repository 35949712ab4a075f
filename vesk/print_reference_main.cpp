// Prints the version-change block exactly as `vesk hook-idle` queues it for
// 1.10.9 -> 1.10.10 with the six-entry changelog. From the project root:
//   build/bin/print_canonical_block_reason_for_reference | tee tests/fixtures/version_changelog_block_reference.txt

#include <iostream>

#include "vesk/block.h"

int main() {
  vesk::print_canonical_block_reason_for_reference(std::cout);
  std::cout.flush();
  return std::cout ? 0 : 1;
}
