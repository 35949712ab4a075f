#include "runner/run_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/run.h"
#include "runner/run_observer.h"
#include "toolkit/failure.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keeps what it is told, copied, as the harness renders it at once.
struct Told {
  std::vector<std::string> argv;
  std::string status;
  std::string payload;
  std::string out;
  std::uint64_t out_total = 0;
  std::chrono::milliseconds time_limit{0};
};

class Recording final : public runner::RunObserver {
 public:
  void run_starting() override { ++started; }
  void run_ended(const runner::RunRecord& record) override {
    told.push_back({record.argv, record.status, record.payload.value_or("<none>"), std::string(record.out.bytes),
                    record.out.total, record.time_limit});
  }
  int started = 0;
  std::vector<Told> told;
};

runner::ToolCommand helper(std::string_view mode) {
  runner::ToolCommand command(fs::path(VC_TEST_BIN_DIR) / "vc_helper_tool");
  command.arg(mode);
  return command;
}

// The record holds the run as the tool got it and every captured byte, not
// only the few a report shows: the replay writes them all.
TEST(RunRecorder, TheObserverGetsTheWholeRunOnceItEnded) {
  Recording recording;
  const runner::RunObserverScope scope(recording);
  runner::ToolCommand command = helper("echo");
  const std::string payload(100'000, 'p');
  command.payload(payload);
  runner::run(command, "echo", 20s);
  ASSERT_EQ(recording.told.size(), 1u);
  EXPECT_EQ(recording.started, 1);
  const Told& told = recording.told.front();
  EXPECT_EQ(told.argv, (std::vector<std::string>{command.program().native(), "echo"}));
  EXPECT_EQ(told.status, "exit code 0");
  EXPECT_EQ(told.payload, payload);
  EXPECT_EQ(told.out, payload);
  EXPECT_EQ(told.out_total, payload.size());
  EXPECT_EQ(told.time_limit, 20s);
}

// A run that cannot start still ends in a record, so a failed case shows it.
TEST(RunRecorder, ARunThatCannotStartIsRecordedAsNotCompleted) {
  Recording recording;
  const runner::RunObserverScope scope(recording);
  EXPECT_THROW(runner::run(runner::ToolCommand("/nonexistent/vesk"), "missing", 20s), toolkit::Failure);
  ASSERT_EQ(recording.told.size(), 1u);
  EXPECT_EQ(recording.told.front().status, "not completed (see the message)");
  EXPECT_EQ(recording.told.front().payload, "<none>");
}

}  // namespace
