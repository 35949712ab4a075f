/*
 * Sorts its own copy of the samples once and reads all three quantiles from it.
 */
#include "bench/sample_stats.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {

// Needs at least one sample, since size() - 1 would wrap. For 1, 2, 3, 4 and q = 0.5 the position
// is 1.5, giving 2.5.
double quantile(const std::vector<double>& sorted, double q) {
  double position = q * static_cast<double>(sorted.size() - 1);
  auto below = static_cast<std::size_t>(std::floor(position));
  std::size_t above = std::min(below + 1, sorted.size() - 1);
  double fraction = position - static_cast<double>(below);
  return sorted[below] + fraction * (sorted[above] - sorted[below]);
}

}  // namespace

SampleStats summarise(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  return SampleStats{samples.size(), quantile(samples, 0.5), quantile(samples, 0.1), quantile(samples, 0.9)};
}

}  // namespace bench
