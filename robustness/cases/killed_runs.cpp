// Runs killed at a random moment of their work, as a host that is closed or
// crashes mid-turn kills its Stop hook. Whatever the moment, the sentinel is
// absent or whole (old or new version, never torn), every spool is a sound
// database, and the next turn still delivers the notice: once, or twice when
// the kill fell between queuing the block and rewriting the sentinel.
//
// The delays are drawn from 0 to the tool's own median run time, measured
// on unkilled runs first, with a seeded generator; the seed is printed, and
// VESK_ROBUSTNESS_SEED repeats a run.

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "fixtures/path_presence.h"
#include "fixtures/perch_scan.h"
#include "robustness/cases/case.h"
#include "robustness/run/cut_short_run.h"
#include "robustness/run/soak.h"
#include "runner/run.h"
#include "runner/run_record.h"
#include "tool/run.h"

namespace robustness {

namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

constexpr int kCalibrationRuns = 5;
constexpr std::string_view kRemindedVersion = "1.10.8";

// One kind of run that is killed, and what it writes when it is not.
struct Victim {
  std::string_view name;
  std::string_view new_version;
  unsigned kills;  // in the default run
  std::string_view failure_message;
  runner::ToolCommand (*command)(const Stage& stage);
  bool queues;  // may append to the self perch's spool
};

// What a run of `victim` may change; a killed one may also leave the
// sentinel gone, and files of its own behind, in the home and in its
// TMPDIR: a process killed mid-run cannot remove its temporary files (a
// sanitizer's runtime, killed while it starts, leaves one there).
FrameRules rules_for(const Victim& victim, const Stage& stage, SentinelMay sentinel) {
  FrameRules rules = victim.queues ? hook_rules({self_spool(stage.home())}) : remind_rules();
  rules.sentinel = sentinel;
  rules.tools_trees.push_back(stage.tmp());
  return rules;
}

const Victim kVictims[] = {
    {"hook-idle", fixtures::kToolVersion, 40, "vesk hook-idle subprocess",
     [](const Stage& stage) {
       runner::ToolCommand command = stage.hook_command();
       command.payload(fixtures::kSessionPayload);
       return command;
     },
     true},
    {"version-remind", kRemindedVersion, 20, "vesk version-remind subprocess",
     [](const Stage& stage) { return stage.remind_command(kRemindedVersion); }, false},
};

// The median time of unkilled runs, each in a fresh mismatch. A run that
// outlives the time limit is killed there and ends the case, as any run does.
microseconds median_run_time(const Victim& victim) {
  const std::chrono::seconds limit = tool::run_time_limit();
  std::vector<microseconds> times;
  for (int i = 0; i < kCalibrationRuns; ++i) {
    const Stage stage;
    fixtures::make_mismatch_home(stage.home());
    const CutRun run = run_killed_after(victim.command(stage), limit, victim.failure_message);
    if (run.killed) {
      fail_under(kContract, std::string(victim.failure_message) + ": " + runner::timed_out_words(limit));
    }
    times.push_back(run.elapsed);
  }
  std::ranges::sort(times);
  return times[times.size() / 2];
}

void expect_sound_spools(const fs::path& home) {
  fixtures::for_each_perch_directory(home, [&](const fs::path& perch) {
    const fs::path spool = perch / "spool.db";
    if (!fixtures::exists_at(spool)) return;
    const std::string verdict = integrity_of(spool);
    expect(ours::kKilledRunsLeaveSound, verdict == "ok", "every spool must pass PRAGMA integrity_check", spool.native() + ": " + verdict);
  });
}

struct KillTally {
  unsigned kills = 0;
  unsigned before_the_end = 0;  // the tool was still running
  unsigned repeated = 0;        // the next turn left a second row
};

// One kill and the turn after it; true when that turn repeated the notice.
bool kill_once(const Victim& victim, microseconds delay, const OtherSendersSpool* others,
               KillTally& tally) {
  const Stage stage;
  const fs::path& home = stage.home();
  fixtures::make_mismatch_home(home);
  if (others) others->write_to(self_spool(home));
  FrameWatch frame(stage, rules_for(victim, stage, SentinelMay::be_anything));
  const CutRun cut = with_input([&] { return run_killed_after(victim.command(stage), delay, victim.failure_message); });
  tally.before_the_end += cut.killed ? 1 : 0;

  const bool absent = !sentinel_bytes(home);
  const std::optional<std::string> version = whole_sentinel_version(home);
  expect(ours::kKilledRunsLeaveSound, absent || version == kOldVersion || version == victim.new_version,
         "sentinel must be a whole sentinel holding the old or the new version", sentinel_shown(home));
  // First, as every later reader would: a hot journal is rolled back.
  expect_sound_spools(home);
  frame.expect_kept();

  watched_run(stage, fixtures::kSessionPayload);
  const std::int64_t rows = tool::count_version_change_rows(home, kSelfPerch);
  expect(ours::kKilledRunsLeaveSound, rows == 1 || rows == 2, "one further turn must leave one or two version-change rows",
         std::to_string(rows));
  return rows == 2;
}

}  // namespace

VC_CASE(killed_runs_leave_a_whole_sentinel_and_a_sound_spool,
    R"(mismatching `hook-idle` (40) and `version-remind` (20) runs, each killed with SIGKILL at a random )"
    R"(delay from 0 to the tool's median run time (measured first): afterwards the sentinel is absent or a )"
    R"(whole sentinel of the old or the new version, every spool passes `PRAGMA integrity_check`, other )"
    R"(senders' rows are intact, and one more turn leaves one or two version-change rows (two: the kill )"
    R"(fell between queuing and rewriting))");
void killed_runs_leave_a_whole_sentinel_and_a_sound_spool() {
  const suite::EnvLockGuard lock;
  const std::uint64_t seed = robustness_seed();
  std::mt19937_64 random(seed);
  suite::case_write("killed runs: seed " + std::to_string(seed) + " (" + kSeedVariable + " sets it)\n");
  const OtherSendersSpool others;
  for (const Victim& victim : kVictims) {
    const microseconds run_time = median_run_time(victim);
    std::uniform_int_distribution<microseconds::rep> delays(0, run_time.count());
    KillTally tally;
    tally.kills = victim.kills * soak_factor();
    for (unsigned i = 1; i <= tally.kills; ++i) {
      const microseconds delay(delays(random));
      const InputScope input{"kill", std::string(victim.name) + " " + std::to_string(i) + " of " +
                                    std::to_string(tally.kills) + " (seed " + std::to_string(seed) + ", after " +
                                    std::to_string(delay.count()) + " µs)"};
      tally.repeated += kill_once(victim, delay, i % 2 == 0 ? &others : nullptr, tally) ? 1 : 0;
    }
    suite::case_write("killed runs: " + std::to_string(tally.kills) + " " + std::string(victim.name) +
                      " runs killed after 0 to " + std::to_string(run_time.count()) + " µs (median run time), " +
                      std::to_string(tally.before_the_end) + " of them before they ended; the next turn repeated the notice after " +
                      std::to_string(tally.repeated) + "\n");
  }
}

}  // namespace robustness
