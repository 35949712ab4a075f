// The soak and seed settings (soak.h): their defaults, and only whole
// numbers in range for the soak factor.

#include <gtest/gtest.h>

#include <string>

#include "robustness/run/soak.h"
#include "toolkit/env_guard.h"
#include "toolkit/failure.h"

namespace {

TEST(Soak, DefaultsAndOnlyWholeNumbersInRange) {
  {
    // An empty optional clears the variable for this block, so settings in the environment of the
    // test run cannot disturb the defaults.
    toolkit::EnvGuard soak(robustness::kSoakVariable, std::nullopt);
    toolkit::EnvGuard seed(robustness::kSeedVariable, std::nullopt);
    EXPECT_EQ(robustness::soak_factor(), 1u);
    EXPECT_EQ(robustness::robustness_seed(), robustness::kDefaultSeed);
  }
  {
    toolkit::EnvGuard soak(robustness::kSoakVariable, "10");
    toolkit::EnvGuard seed(robustness::kSeedVariable, "7");
    EXPECT_EQ(robustness::soak_factor(), 10u);
    EXPECT_EQ(robustness::robustness_seed(), 7u);
  }
  // 0 and 1001 lie just outside the range at either end, and the empty string shows that a
  // variable set to nothing is refused, not treated as unset.
  for (const char* bad : {"0", "1001", "", "2x", "-1"}) {
    toolkit::EnvGuard soak(robustness::kSoakVariable, bad);
    try {
      robustness::soak_factor();
      // Records the failure without throwing, so the remaining values are still tried.
      ADD_FAILURE() << "accepted " << bad;
    } catch (const toolkit::Failure& failure) {
      EXPECT_NE(failure.text().find("VESK_ROBUSTNESS_SOAK must be a whole number from 1 to 1000; got: "),
                std::string::npos)
          << failure.text();
    }
  }
}

}  // namespace
