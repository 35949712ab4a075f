/*
 * Checks the model's version reader against texts that SemVer accepts and rejects, and then the
 * order it gives to versions that were read. The order is tested on a rising list, pair by pair
 * and in both directions.
 */
#include <gtest/gtest.h>

#include "model/semver.h"

namespace {

TEST(ModelSemver, ReadsOnlyWhatSemVerCallsAVersion) {
  // Leading zeros are allowed in build metadata, as in +001, but not in a numeric pre-release
  // field, which is why -01 stands among the invalid texts.
  for (const char* valid : {"0.0.0", "1.10.10", "1.10.10-rc.1", "1.0.0-0.3.7", "1.0.0-x-y.z", "1.0.0+build.5",
                            "1.0.0-alpha+001", "1.0.0+0abc", "10.20.30-a.b.c.d+x.y"}) {
    EXPECT_TRUE(model::parse_version(valid)) << valid;
  }
  for (const char* invalid : {"", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "v1.2.3", "1.2.3-", "1.2.3+", "1.2.3-01",
                              "1.2.3-a..b", "1.2.3 ", " 1.2.3", "1.2.3\n", "1.2.3-ü", "-1.2.3", "1.2.-3"}) {
    EXPECT_FALSE(model::parse_version(invalid)) << invalid;
  }
}

TEST(ModelSemver, PrecedenceFollowsSemVer) {
  // Each is below the next, as SemVer's own example orders them, with the
  // numeric fields compared as numbers, not as texts.
  const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                             "1.0.0-beta.11", "1.0.0-rc.1",   "1.0.0",            "1.9.0",      "1.10.0",
                             "1.10.9",       "1.10.10-rc.1",  "1.10.10",          "2.0.0",      "10.0.0"};
  // Stops one short of the end, as each step reads the next element too: 15 versions give 14
  // pairs.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto low = model::parse_version(ascending[i]);
    const auto high = model::parse_version(ascending[i + 1]);
    ASSERT_TRUE(low && high);
    // A comparison of texts would fail here for 1.9.0 and 1.10.0, since "1" sorts before "9".
    EXPECT_LT(model::precedence(*low, *high), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(model::precedence(*high, *low), 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build metadata takes no part in precedence, so two versions with different texts can compare
  // as equal.
  EXPECT_EQ(model::precedence(*model::parse_version("1.10.10+a"), *model::parse_version("1.10.10+b")), 0);
}

}  // namespace
