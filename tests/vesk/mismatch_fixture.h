#pragma once
// The mismatch setting of the hook tests: a perch for the session, the
// six-entry changelog, a sentinel one release behind. Each run of the hook
// must exit 0 and print nothing on standard output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/vesk/test_support.h"

namespace vesk_test {

// The setting in a scratch of its own; a test may make several.
struct Mismatch {
  Mismatch() {
    make_perch(home(), "test-vesk");
    write_file(home() / "CHANGELOG.md", kSixEntryChangelog);
    write_sentinel(home(), "1.10.9");
  }
  const std::filesystem::path& home() const { return scratch.home(); }
  Outcome run_quiet(const Invocation& call) {
    Outcome outcome = run(call, scratch.io(), "hook" + std::to_string(runs++));
    EXPECT_TRUE(outcome.exited_with(0)) << outcome.describe();
    EXPECT_EQ(outcome.out, "") << outcome.describe();
    return outcome;
  }

  Scratch scratch;
  int runs = 0;
};

// The setting as a test fixture.
class MismatchFixture : public ::testing::Test {
 protected:
  const std::filesystem::path& home() const { return mismatch_.home(); }
  Outcome run_hook(const Invocation& call) { return mismatch_.run_quiet(call); }

  Mismatch mismatch_;
};

}  // namespace vesk_test
