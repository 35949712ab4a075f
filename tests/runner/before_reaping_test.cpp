#include "runner/before_reaping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runner/orphan_reaper.h"
#include "runner/run.h"
#include "suite/home_dir.h"
#include "tests/support/process_state.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A zombie: exited, and not yet reaped, so its pid still names it.
bool unreaped_zombie(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  return stat && test_support::process_ended(pid);
}

// At each settle(), which of the tool's noted processes are exited but
// still there to be looked up.
class ZombieWitness : public runner::BeforeReaping {
 public:
  explicit ZombieWitness(fs::path pid_file) : pid_file_(std::move(pid_file)) {}
  void settle() noexcept override {
    for (const pid_t pid : test_support::read_pids(pid_file_)) {
      if (unreaped_zombie(pid)) seen_stopped.insert(pid);
    }
  }
  std::set<pid_t> seen_stopped;

 private:
  fs::path pid_file_;
};

// The tool exits at once and leaves sleepers in its group, out of it by
// setsid, a child of that one, and a daemon: each of them, the tool too,
// is looked at after it stopped and before it is reaped, and none
// outlives the run.
TEST(BeforeReaping, SeesEveryProcessOfTheRunStoppedAndNotYetReaped) {
  runner::adopt_orphans();
  const suite::HomeDir dir;
  const fs::path pid_file = dir.path() / "pids";
  ZombieWitness witness(pid_file);
  {
    const runner::BeforeReapingScope scope(witness);
    runner::ToolCommand command(fs::path(VC_TEST_BIN_DIR) / "vc_hostile_tool");
    command.env("VC_HOSTILE_MODE", "survivors").env("VC_HOSTILE_PIDS", pid_file);
    EXPECT_TRUE(runner::run(command, "vesk hook-idle subprocess", 20s).success());
  }
  const std::vector<pid_t> pids = test_support::read_pids(pid_file);
  ASSERT_EQ(pids.size(), 5u);  // the tool and its four
  for (const pid_t pid : pids) {
    EXPECT_TRUE(witness.seen_stopped.contains(pid)) << pid;
    EXPECT_TRUE(test_support::process_ended(pid)) << pid;
  }
}

}  // namespace
