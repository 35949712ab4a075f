/*
 * Checks version parsing and ordering against tables of strings. The first two tests cover what
 * is_valid_semver accepts and rejects; the other two parse versions and look only at the sign of
 * compare_precedence, not its size.
 */
#include "vesk/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A leading zero is allowed in 1.2.3-0a, where the part is not purely numeric, and in the build
// metadata of 1.2.3+01. The last entry has a major number too large for 64 bits.
TEST(VeskSemver, AcceptsTheGrammar) {
  for (const char* text : {"0.0.0", "1.10.10", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7", "1.0.0-x.7.z.92",
                           "1.0.0-x-y-z.--", "1.0.0-alpha+001", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85",
                           "1.0.0+21AF26D3----117B344092BD", "1.2.3-0a", "1.2.3+01",
                           "99999999999999999999999.0.0"}) {
    EXPECT_TRUE(vesk::is_valid_semver(text)) << text;
  }
}

// 1.2.3-01 is the counterpart of 1.2.3-0a above: a purely numeric pre-release part may not start
// with zero. Empty parts, surrounding whitespace and non-ASCII letters fail too.
TEST(VeskSemver, RejectsEverythingElse) {
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3+", "1.2.3-+b",
                           "1.2.3-01", "1.2.3-alpha..1", "1.2.3+b..c", "v1.2.3", " 1.2.3", "1.2.3 ", "1.2.3\n",
                           "1.2.3-al_pha", "1.2.3-é", "-1.2.3", "1.-2.3", "$(echo pwned)", "not-a-version",
                           "1.2.3+b+c", "a.b.c"}) {
    EXPECT_FALSE(vesk::is_valid_semver(text)) << '"' << text << '"';
  }
}

// Each version has lower precedence than the next: the chain of the
// SemVer 2.0.0 examples, plus numeric parts compared as numbers.
TEST(VeskSemver, PrecedenceFollowsTheOrderingRules) {
  // The order must be strict, as only neighbours are compared. Text order would fail here: beta.2
  // comes before beta.11, and 1.2.0 before 1.10.0.
  const std::vector<std::string> ascending = {
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
      "1.0.0-rc.1",  "1.0.0",         "1.0.1",            "1.2.0",      "1.10.0",       "1.10.9",
      "1.10.10",     "2.0.0",         "10.0.0",           "99999999999999999999999.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    const auto lower = vesk::parse_semver(ascending[i]), higher = vesk::parse_semver(ascending[i + 1]);
    // ASSERT leaves the test here, so the optionals are not dereferenced when empty.
    ASSERT_TRUE(lower && higher) << ascending[i] << " / " << ascending[i + 1];
    EXPECT_LT(vesk::compare_precedence(*lower, *higher), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(vesk::compare_precedence(*higher, *lower), 0) << ascending[i + 1] << " > " << ascending[i];
  }
}

TEST(VeskSemver, BuildMetadataDoesNotCount) {
  const auto a = vesk::parse_semver("1.0.0+build.1"), b = vesk::parse_semver("1.0.0+other"),
             c = vesk::parse_semver("1.0.0-rc.1+x");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(vesk::compare_precedence(*a, *b), 0);
  // The metadata is ignored but the pre-release part is not: rc.1 still ranks below the plain
  // 1.0.0.
  EXPECT_LT(vesk::compare_precedence(*c, *a), 0);
}

}  // namespace
