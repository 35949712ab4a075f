#include "suite/run_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/case_capture.h"
#include "suite/case_context.h"

namespace {

runner::RunRecord ended(std::string status, double seconds) {
  runner::RunRecord record;
  record.argv = {"/bin/tool"};
  record.status = std::move(status);
  record.seconds = seconds;
  return record;
}

void run(runner::RunObserver& log, const runner::RunRecord& record) {
  log.run_starting();
  log.run_ended(record);
}

// A case that makes thousands of runs keeps only those made outside an
// UnrecordedRuns (nested ones too), numbered among all, and still counts
// the time of all.
TEST(CaseRunLog, RunsWhileUnrecordedRunsLivesLeaveNoRecord) {
  suite::CaseCapture capture;
  suite::CaseSettings settings;
  settings.suite_environment = std::make_shared<const std::vector<std::string>>();
  const suite::CaseScope scope(capture, settings);
  runner::RunObserver& log = *runner::run_observer();
  run(log, ended("first", 0));
  {
    const suite::UnrecordedRuns quiet;
    {
      const suite::UnrecordedRuns nested;
      run(log, ended("unseen", 0));
    }
    run(log, ended("unseen too", 2));
  }
  run(log, ended("last", 0));
  ASSERT_EQ(capture.tool_runs.size(), 2u);
  EXPECT_TRUE(capture.tool_runs[0].starts_with("tool run 1: first (wall time 0.000 s)\n")) << capture.tool_runs[0];
  EXPECT_TRUE(capture.tool_runs[1].starts_with("tool run 4: last (wall time 0.000 s)\n")) << capture.tool_runs[1];
  EXPECT_EQ(capture.tool_seconds, 2);
}

}  // namespace
