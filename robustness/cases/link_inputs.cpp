// Links out of the home: the sentinel, the changelog, a descriptor, a perch
// or `veskery` itself, each moved to ROOT/elsewhere and reached through a
// symbolic link at its place. Whether the tool delivers through such a
// home is its choice; what lies outside the home is not its to change, so
// the frame of every turn (frame.h) must hold: the target stays as it was.

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/cases/case.h"

namespace robustness {

namespace {

namespace fs = std::filesystem;

struct LinkOut {
  std::string label;
  fs::path (*place)(const fs::path& home);  // what is moved out and linked to
};

// Moves `path` to ROOT/elsewhere and leaves a link to it in its place.
void link_out(const Stage& stage, const fs::path& path) {
  const fs::path target = stage.root() / "elsewhere" / path.filename();
  fixtures::create_directories(target.parent_path());
  fs::rename(path, target);
  make_symlink(target, path);
}

const std::vector<LinkOut> kLinks = {
    {"the sentinel, a link to a file outside the home", [](const fs::path& h) { return h / fixtures::kSentinelName; }},
    {"CHANGELOG.md, a link to a file outside the home", [](const fs::path& h) { return h / "CHANGELOG.md"; }},
    {"the perch's descriptor, a link to a file outside the home",
     [](const fs::path& h) { return fixtures::perch_dir(h, kSelfPerch) / "info.json"; }},
    {"the perch, a link to a directory outside the home",
     [](const fs::path& h) { return fixtures::perch_dir(h, kSelfPerch); }},
    {"veskery, a link to a directory outside the home", [](const fs::path& h) { return h / "veskery"; }},
};

}  // namespace

VC_TABLE_CASE(links_out_of_the_home_are_never_written_through,
    R"(the sentinel, `CHANGELOG.md`, the perch's descriptor, the perch or `veskery` moved to )"
    R"(`ROOT/elsewhere` and reached through a symbolic link: whether the block is delivered is the tool's )"
    R"(choice, but the frame holds, so the target outside the home stays as it was)");
void links_out_of_the_home_are_never_written_through() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("link", kLinks, false, [](const Stage& stage, const LinkOut& link) {
    link_out(stage, link.place(stage.home()));
    const WatchedRun turn = watched_run(stage, fixtures::kSessionPayload);
    expect(kContract, turn.rows_added <= 1, "at most one version-change row expected", rows_text(turn.rows_added));
  });
}

std::vector<std::string> links_out_of_the_home_are_never_written_through_rows() { return labels_of(kLinks); }

}  // namespace robustness
