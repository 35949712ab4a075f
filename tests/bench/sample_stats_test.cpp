/*
 * Feeds small sample sets to bench::summarise and checks the run count, median, p10 and p90
 * against values worked out by hand. Each row becomes its own named test, and an empty set must
 * give zeros.
 */
#include "bench/sample_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

struct StatsCase {
  const char* name;
  std::vector<double> samples;
  double median, p10, p90;
};
using SummariseTest = test_support::NamedRows<StatsCase>;

TEST_P(SummariseTest, InterpolatesBetweenTheOrderStatistics) {
  const StatsCase& c = GetParam();
  const bench::SampleStats s = bench::summarise(c.samples);
  EXPECT_EQ(s.runs, c.samples.size());
  // Interpolation rounds, so these comparisons allow a few units in the last place.
  EXPECT_DOUBLE_EQ(s.median, c.median);
  EXPECT_DOUBLE_EQ(s.p10, c.p10);
  EXPECT_DOUBLE_EQ(s.p90, c.p90);
}

// The expected values put a quantile at rank q * (n - 1): four samples give p10 rank 0.3, so 1.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummariseTest,
    testing::Values(StatsCase{"empty", {}, 0, 0, 0},
                    StatsCase{"one", {0.5}, 0.5, 0.5, 0.5},
                    // Unsorted, even count: the median between the middle two.
                    StatsCase{"four_unsorted", {4, 1, 3, 2}, 2.5, 1.3, 3.7},
                    StatsCase{"eleven_on_the_statistics", {10, 0, 9, 1, 8, 2, 7, 3, 6, 4, 5}, 5, 1, 9},
                    // One run that lost its core does not move the median.
                    StatsCase{"outlier", {1, 1, 1, 1, 100}, 1, 1, 60.4}),
    test_support::row_name);

}  // namespace
