// Stop hooks of one home racing each other, as when several sessions end a
// turn at the same moment after an upgrade, and version-remind racing them.
// The notice must be queued once across all perches, and the sentinel must
// always be whole and hold a version that some run wrote.

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "robustness/cases/case.h"
#include "robustness/run/run_at_once.h"
#include "robustness/run/soak.h"

namespace robustness {

namespace {

constexpr std::string_view kHookFailure = "vesk hook-idle subprocess";
constexpr std::string_view kRemindFailure = "vesk version-remind subprocess";
constexpr std::size_t kRuns = 32;
constexpr std::size_t kSessions = 4;
constexpr unsigned kRounds = 4;
// Versions the reminders write, none of them the old or the new one.
const std::vector<std::string> kRemindVersions = {"1.10.8", "1.11.0-rc.1", "2.0.0+build.7"};

std::string session(std::size_t index) { return "session-" + std::to_string(index); }
std::string perch(std::size_t index) { return "perch-" + std::to_string(index); }

std::string payload_for(std::string_view session_id) {
  return nlohmann::json{{"session_id", session_id}}.dump();
}

std::string round_label(unsigned round, unsigned rounds) {
  return std::to_string(round) + " of " + std::to_string(rounds);
}

// Several sessions, each with a perch of its own, in a home that was just upgraded.
void make_sessions(const Stage& stage) {
  for (std::size_t s = 0; s < kSessions; ++s) {
    fixtures::make_perch_for_session(stage.home(), perch(s), session(s));
  }
  fixtures::write_changelog(stage.home());
  fixtures::write_sentinel(stage.home(), kOldVersion);
}

}  // namespace

VC_CASE(concurrent_stop_hooks_queue_one_block,
    R"(32 mismatching `hook-idle` runs started at once in one home, four sessions with a perch each, in )"
    R"(four rounds (times the soak factor): exactly one version-change row across all perches, the sentinel)"
    R"( holds the new version, every run exits 0 with a quiet standard output)");
void concurrent_stop_hooks_queue_one_block() {
  const suite::EnvLockGuard lock;
  const unsigned rounds = kRounds * soak_factor();
  for (unsigned round = 1; round <= rounds; ++round) {
    const InputScope input{"round", round_label(round, rounds)};
    const Stage stage;
    make_sessions(stage);
    std::vector<std::filesystem::path> spools;
    for (std::size_t s = 0; s < kSessions; ++s) spools.push_back(fixtures::perch_dir(stage.home(), perch(s)) / "spool.db");
    FrameWatch frame(stage, hook_rules(spools));
    std::vector<Launch> launches;
    for (std::size_t i = 0; i < kRuns; ++i) {
      runner::ToolCommand command = stage.hook_command();
      command.payload(payload_for(session(i % kSessions)));
      launches.push_back({std::move(command), kHookFailure});
    }
    const std::vector<runner::ToolOutput> outputs = run_at_once(launches);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const InputScope run = InputScope::within(", run " + std::to_string(i + 1) + " (" + session(i % kSessions) + ")");
      expect_exit_0(outputs[i]);
      expect_quiet(outputs[i]);
    }
    frame.expect_kept();
    const std::int64_t rows = fixtures::version_change_rows_in_all_perches(stage.home());
    // Each run alone, the contract has the first to find the old version
    // queue the block; that no other repeats it is ours.
    expect(kContract, rows >= 1, "exactly one version-change row expected", std::to_string(rows));
    expect(ours::kOneNotice, rows <= 1, "exactly one version-change row expected", std::to_string(rows));
    expect(kContract, whole_sentinel_version(stage.home()) == fixtures::kToolVersion,
           "the sentinel must hold the new version", sentinel_shown(stage.home()));
  }
}

VC_CASE(concurrent_remind_and_hook_leave_a_written_version,
    R"(16 `hook-idle` and 16 `version-remind` runs (three versions) started at once, in four rounds (times )"
    R"(the soak factor), always leave a whole sentinel holding one of the versions written)");
void concurrent_remind_and_hook_leave_a_written_version() {
  const suite::EnvLockGuard lock;
  const unsigned rounds = kRounds * soak_factor();
  std::vector<std::string> written = kRemindVersions;
  written.emplace_back(fixtures::kToolVersion);
  for (unsigned round = 1; round <= rounds; ++round) {
    const InputScope input{"round", round_label(round, rounds)};
    const Stage stage;
    fixtures::make_mismatch_home(stage.home());
    FrameWatch frame(stage, hook_rules({self_spool(stage.home())}));
    std::vector<Launch> launches;
    for (std::size_t i = 0; i < kRuns; ++i) {
      if (i % 2 == 0) {
        runner::ToolCommand command = stage.hook_command();
        command.payload(fixtures::kSessionPayload);
        launches.push_back({std::move(command), kHookFailure});
      } else {
        launches.push_back({stage.remind_command(kRemindVersions[(i / 2) % kRemindVersions.size()]), kRemindFailure});
      }
    }
    const std::vector<runner::ToolOutput> outputs = run_at_once(launches);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const InputScope run =
          InputScope::within(", run " + std::to_string(i + 1) + (i % 2 == 0 ? " (hook-idle)" : " (version-remind)"));
      expect_exit_0(outputs[i]);
      if (i % 2 == 0) expect_quiet(outputs[i]);
    }
    frame.expect_kept();
    const std::optional<std::string> version = whole_sentinel_version(stage.home());
    expect(kContract, version && std::ranges::find(written, *version) != written.end(),
           "sentinel must be a whole sentinel holding one of the versions written", sentinel_shown(stage.home()));
  }
}

}  // namespace robustness
