#pragma once
// The mismatch setting of the hook tests: a perch for the session, the
// six-entry changelog, a sentinel one release behind. Each run of the hook
// must exit 0 and print nothing on standard output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vesk_test_support.h"

namespace vesk_test {

class MismatchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    make_perch(home(), "test-vesk");
    write_file(home() / "CHANGELOG.md", kSixEntryChangelog);
    write_sentinel(home(), "1.10.9");
  }

  const std::filesystem::path& home() const { return scratch_.home(); }
  Outcome run_hook(const Invocation& call) {
    Outcome outcome = run(call, scratch_.io(), "hook" + std::to_string(runs_++));
    EXPECT_TRUE(outcome.exited_with(0)) << outcome.describe();
    EXPECT_EQ(outcome.out, "") << outcome.describe();
    return outcome;
  }

  Scratch scratch_;
  int runs_ = 0;
};

}  // namespace vesk_test
