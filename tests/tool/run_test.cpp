/*
 * Feeds one environment variable through a table of values and checks that the time limit read
 * from it is either the expected number of seconds or a failure quoting the value as given.
 */
#include "tool/run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/failure_of.h"
#include "toolkit/env_guard.h"
#include "tests/support/named_rows.h"

namespace {

using test_support::PrintTo;

using namespace std::chrono_literals;
using test_support::failure_of;

// A row without a limit must have a value, since the failing branch dereferences it to build the
// expected text.
struct LimitCase {
  const char* name;
  std::optional<std::string> value;
  std::optional<std::chrono::seconds> limit;  // absent: fails
};
using RunTimeLimitVariable = test_support::NamedRows<LimitCase>;

TEST_P(RunTimeLimitVariable, WholeSecondsElseAFailureShowingTheValue) {
  toolkit::EnvGuard variable(tool::kTimeoutVariable, GetParam().value);
  if (GetParam().limit) {
    EXPECT_EQ(tool::run_time_limit(), *GetParam().limit);
  } else {
    EXPECT_EQ(failure_of([] { tool::run_time_limit(); }),
              "VESK_SUITE_TIMEOUT must be a whole number of seconds from 1 to 1000000000, got \"" +
                  *GetParam().value + "\"");
  }
}

// Unset gives the default of 60 seconds, while empty fails. The padded row rules out parsing as
// strtol does, which skips leading blanks, and the fraction row rules out stopping at the first
// character that is no digit.
INSTANTIATE_TEST_SUITE_P(Cases, RunTimeLimitVariable,
                         testing::Values(LimitCase{"unset", std::nullopt, 60s}, LimitCase{"five", "5", 5s},
                                         LimitCase{"zero", "0", std::nullopt},
                                         LimitCase{"negative", "-1", std::nullopt},
                                         LimitCase{"fraction", "1.5", std::nullopt},
                                         LimitCase{"padded", " 5", std::nullopt},
                                         LimitCase{"empty", "", std::nullopt},
                                         LimitCase{"word", "abc", std::nullopt}),
                         test_support::row_name);

}  // namespace
