#pragma once
// The mismatch setting of the hook tests, the suite's mismatch home: a perch
// for the session, the six-entry changelog, a sentinel one release behind.
// Each run of the hook must exit 0 and print nothing on standard output.

#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/mismatch_home.h"
#include "tests/vesk/home_state.h"
#include "tests/vesk/runs.h"
#include "runner/tool_output.h"

namespace vesk_test {

// The setting in a home of its own; a test may make several.
struct Mismatch {
  Mismatch() { fixtures::make_mismatch_home(home()); }
  const std::filesystem::path& home() const { return dir.path(); }
  runner::ToolOutput run_quiet(const runner::ToolCommand& call) { return expect_quiet(run(call)); }
  PayloadRun run_quiet_counting_payload(const runner::ToolCommand& call) {
    PayloadRun run = run_counting_payload(call);
    expect_quiet(run.output);
    return run;
  }
  static const runner::ToolOutput& expect_quiet(const runner::ToolOutput& outcome) {
    EXPECT_TRUE(exited_with(outcome, 0)) << describe(outcome);
    EXPECT_EQ(outcome.stdout_bytes, "") << describe(outcome);
    return outcome;
  }

  vesk_test::Home dir;
};

// The setting as a test fixture.
class MismatchFixture : public ::testing::Test {
 protected:
  const std::filesystem::path& home() const { return mismatch_.home(); }
  runner::ToolOutput run_hook(const runner::ToolCommand& call) { return mismatch_.run_quiet(call); }

  Mismatch mismatch_;
};

}  // namespace vesk_test
