#include "suite/run_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/case_capture.h"
#include "suite/case_context.h"

namespace {

// A case that makes thousands of runs keeps only those made outside an
// UnrecordedRuns (nested ones too), and still counts the time of all.
TEST(CaseRunLog, RunsWhileUnrecordedRunsLivesLeaveNoRecord) {
  suite::CaseCapture capture;
  const suite::CaseScope scope(capture);
  suite::CaseRunLog log(capture);
  log.run_ended("first\n", nullptr);
  {
    const suite::UnrecordedRuns quiet;
    EXPECT_FALSE(log.replay_wanted());
    {
      const suite::UnrecordedRuns nested;
      log.run_ended("unseen\n", nullptr);
    }
    log.run_ended("unseen too\n", nullptr);
    log.run_time(2);
  }
  log.run_ended("last\n", nullptr);
  EXPECT_EQ(capture.tool_runs, (std::vector<std::string>{"first\n", "last\n"}));
  EXPECT_EQ(capture.tool_seconds, 2);
}

}  // namespace
