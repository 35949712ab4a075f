#pragma once
// The printed result: one markdown document with every figure against the
// floor, the growth with the perch count, the suite against its tool runs,
// and the goals met or missed. It is meant to be pasted as it is.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "bench/generated_overhead.h"
#include "bench/machine_info.h"
#include "bench/suite_overhead.h"

namespace bench {

struct BenchResults {
  MachineInfo machine;
  std::string build_type;
  std::string command;
  std::vector<Figure> figures;  // in the order printed; one has Role::floor
  std::vector<std::size_t> perch_counts;
  SuiteOverhead suite;
  GeneratedOverhead generated;
  std::vector<std::string> notes;  // printed under the tables
  double total_seconds = 0;
};

void print_report(std::ostream& out, const BenchResults& results);

}  // namespace bench
