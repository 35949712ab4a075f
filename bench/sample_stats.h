#pragma once
// Median and spread of a set of timings. Medians, not means: a spawn now and
// then loses its core to another process, and one such run must not move
// the figure.

#include <cstddef>
#include <vector>

namespace bench {

struct SampleStats {
  std::size_t runs = 0;
  double median = 0;
  double p10 = 0;
  double p90 = 0;
};

// Quantiles by linear interpolation between the order statistics.
// Empty input gives all zeros.
SampleStats summarise(std::vector<double> samples);

}  // namespace bench
