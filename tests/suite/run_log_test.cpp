#include "suite/run_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/case_capture.h"
#include "suite/case_context.h"
#include "suite/run_record_text.h"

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
  EXPECT_TRUE(capture.tool_runs[0].text().starts_with("tool run 1: first (wall time 0.000 s)\n"))
      << capture.tool_runs[0].text();
  EXPECT_TRUE(capture.tool_runs[1].text().starts_with("tool run 4: last (wall time 0.000 s)\n"))
      << capture.tool_runs[1].text();
  EXPECT_EQ(capture.tool_seconds, 2);
}

// The record is rendered only when a report shows it, after the run's own
// output is gone: the text is the one the run would have given when it
// ended, a stream longer than the record shows included.
TEST(CaseRunLog, ARecordRenderedLaterShowsTheRunAsItEnded) {
  suite::CaseCapture capture;
  suite::CaseSettings settings;
  settings.suite_environment = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"A=1"});
  const suite::CaseScope scope(capture, settings);
  runner::RunRecord record = ended("exit code 0", 0.25);
  record.environment = {"A=2", "B=3"};
  record.payload = "{}";
  std::string out(suite::kRecordedBytes + 10, 'o');
  std::string err = "\xff an error";
  record.out = {out, out.size()};
  record.err = {err, err.size()};
  const std::string expected = suite::run_record_text(record, 1, *settings.suite_environment);
  run(*runner::run_observer(), record);
  out.assign(out.size(), 'x');
  err.assign(err.size(), 'x');
  ASSERT_EQ(capture.tool_runs.size(), 1u);
  EXPECT_EQ(capture.tool_runs[0].text(), expected);
}

}  // namespace
