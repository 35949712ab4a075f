// The current input of input_trace.h: a message names the innermost scope
// of its thread, an inner input refines the outer one only while it lasts,
// and runs started together on other threads name their caller's input.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "robustness/judging/expectation.h"
#include "robustness/run/run_at_once.h"
#include "tests/support/failure_of.h"

namespace {

using robustness::InputScope;
using test_support::failure_of;

using robustness::kContract;

TEST(InputTrace, AMessageNamesTheInnermostInputWhileItsScopeLasts) {
  // With no scope open the message starts with the expectation itself, without a prefix.
  EXPECT_EQ(failure_of([] { robustness::expect(kContract, false, "stdout must be quiet", "x"); }),
            "stdout must be quiet; got: x (the contract's rule)");
  const InputScope round("round", "1 of 4");
  {
    // The added text goes inside the quotes of the enclosing value and brings its own comma: "1 of
    // 4" becomes "1 of 4, run 2 (session-1)" under the same label, round.
    const InputScope run = InputScope::within(", run 2 (session-1)");
    EXPECT_EQ(failure_of([] { robustness::expect(kContract, false, "exit status must be 0", "exit status: 3"); }),
              "round \"1 of 4, run 2 (session-1)\": exit status must be 0; got: exit status: 3 (the contract's rule)");
  }
  // The inner scope has ended, so the prefix is back to the outer value alone.
  EXPECT_EQ(failure_of([] { robustness::fail_plain(kContract, "spool must be byte-identical; it changed"); }),
            "round \"1 of 4\": spool must be byte-identical; it changed (the contract's rule)");
  EXPECT_EQ(failure_of([] { robustness::expect(kContract, true, "never shown", ""); }), "no failure");
}

TEST(InputTrace, EachThreadHasItsOwn) {
  const InputScope here("payload", "binary");
  std::string there = "unset";
  // The temporary thread is joined within this statement, so its write is finished before the
  // check below. Starting from "unset" makes an empty result prove that the thread ran and found
  // no input.
  std::jthread([&] { there = robustness::named(); }).join();
  EXPECT_EQ(there, "");
  EXPECT_EQ(robustness::named(), "payload \"binary\": ");
}

TEST(InputTrace, RunsStartedTogetherNameTheirCallersInput) {
  const InputScope round("round", "3 of 4");
  const std::vector<robustness::Launch> launches(3, {runner::ToolCommand("/nonexistent/vesk"), "vesk hook-idle subprocess"});
  const std::string message = failure_of([&] { robustness::run_at_once(launches); });
  // Searching backwards from position 0 can match only at the start, so this pins the prefix and
  // leaves the system's wording open.
  EXPECT_EQ(message.rfind("round \"3 of 4\": vesk hook-idle subprocess: ", 0), 0u) << message;
}

}  // namespace
