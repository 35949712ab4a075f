/*
 * Pins the exact wording a run's end gets, from raw wait statuses and from time limits.
 */
#include "runner/run_record.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

namespace {

TEST(RunRecord, StatusInWords) {
  // A wait status holds the exit code in its second byte, so 3 << 8 is exit code 3.
  EXPECT_EQ(runner::status_words(3 << 8), "exit code 3");
  EXPECT_EQ(runner::status_words(0), "exit code 0");
  EXPECT_EQ(runner::status_words(SIGSEGV), "signal 11 (SIGSEGV)");
  EXPECT_EQ(runner::status_words(SIGKILL | 0x80), "signal 9 (SIGKILL)");  // a core dump is not part of the words
  EXPECT_EQ(runner::timed_out_words(std::chrono::seconds(60)), "timed out after 60 s");
  EXPECT_EQ(runner::timed_out_words(std::chrono::milliseconds(1500)), "timed out after 1.5 s");
}

}  // namespace
