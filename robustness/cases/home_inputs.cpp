// Homes of ordinary use that the sixteen never vary: one reached through a
// symbolic link, and one in which the sentinel cannot be rewritten while the
// perch can still be written.

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

namespace fs = std::filesystem;

constexpr int kTurns = 3;

struct LinkedHome {
  std::string label;
  // The path through a link by which the tool is to reach the stage's home.
  fs::path (*reach)(const Stage& stage);
};

const std::vector<LinkedHome> kLinkedHomes = {
    {"the home is a symbolic link",
     [](const Stage& stage) {
       make_symlink(stage.home(), stage.root() / "home-link");
       return stage.root() / "home-link";
     }},
    {"a directory above the home is a symbolic link",
     [](const Stage& stage) {
       make_symlink(stage.home().parent_path(), stage.root() / "w2-link");
       return stage.root() / "w2-link" / "home";
     }},
};

}  // namespace

VC_TABLE_CASE(symlinked_home_delivers,
    R"(a home that is a symbolic link, or lies below one, still gets the block)");
void symlinked_home_delivers() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("home", kLinkedHomes, false, [](const Stage& stage, const LinkedHome& linked) {
    const WatchedRun turn = watched_run(stage, fixtures::kSessionPayload, stage.hook_command(linked.reach(stage)));
    expect_delivered(stage, turn);
  });
}

std::vector<std::string> symlinked_home_delivers_rows() { return labels_of(kLinkedHomes); }

VC_CASE(failed_sentinel_rewrite_queues_at_most_once,
    R"(in a home that has seen a first install and is then made read-only (for root too, through the )"
    R"(immutable attribute), with the perch still writable, three turns queue the notice at most once, )"
    R"(never once a turn)");
void failed_sentinel_rewrite_queues_at_most_once() {
  const suite::EnvLockGuard lock;
  const InputScope input{"home", "read-only home, writable perch"};
  const Stage stage;
  fixtures::make_mismatch_home(stage.home());
  // A first install before, so that whatever files of its own the tool keeps
  // in the home (a lock file, say) are there, as on any installed system.
  fs::remove(stage.home() / fixtures::kSentinelName);
  watched_run(stage, fixtures::kSessionPayload);
  fixtures::write_sentinel(stage.home(), kOldVersion);
  const ReadOnly read_only(stage.home());
  for (int turn = 1; turn <= kTurns; ++turn) {
    const InputScope this_turn = InputScope::within(", turn " + std::to_string(turn) + " of " + std::to_string(kTurns));
    watched_run(stage, fixtures::kSessionPayload);
  }
  const std::int64_t rows = tool::count_version_change_rows(stage.home(), kSelfPerch);
  expect(ours::kOneNotice, rows <= 1, "the notice must be queued at most once over three turns", rows_text(rows));
}

}  // namespace robustness
