#include "robustness/frame/own_files_watch.h"

#include <set>
#include <string>

namespace robustness {

namespace fs = std::filesystem;

namespace {

std::set<fs::path> perches_in(const TreeSnapshot& snapshot, const fs::path& home) {
  std::set<fs::path> perches;
  for (const auto& [path, state] : snapshot) {
    if (path.filename() == "info.json" && path.parent_path().parent_path() == home / "veskery") {
      perches.insert(path.parent_path());
    }
  }
  return perches;
}

bool is_regular_file(const TreeChange& change) { return change.latest().type == fs::file_type::regular; }

bool is_own_home_file(const TreeChange& change, const fs::path& home) {
  if (change.path.parent_path() != home) return false;
  if (change.path.filename().native().starts_with("spool.db")) return false;
  return is_regular_file(change);
}

// A file beside the perches as the frame allows it, but never one named
// like a perch's own files, which is what a path built from the id "."
// would make there.
bool is_unnamed_file_beside_perches(const TreeChange& change, const fs::path& home) {
  const std::string name = change.path.filename().native();
  if (name.starts_with("spool.db") || name == "info.json" || name == "ready" || name == ".more-done") return false;
  return is_file_beside_perches(change, home);
}

// Directories the run made directly in the home (not `veskery`): the
// tool's own, as the frame holds them, with all below them. A path built
// from an id lands in the decoys the case made beforehand, never in these.
std::set<fs::path> new_own_directories(const fs::path& home, const TreeSnapshot& before, const TreeSnapshot& after) {
  std::set<fs::path> made;
  for (const auto& [path, state] : after) {
    if (path.parent_path() == home && path.filename() != "veskery" && state.type == fs::file_type::directory &&
        !before.contains(path)) {
      made.insert(path);
    }
  }
  return made;
}

bool below_any(const fs::path& path, const std::set<fs::path>& dirs) {
  for (const fs::path& dir : dirs) {
    if (path == dir || is_within(path, dir)) return true;
  }
  return false;
}

void expect_changes(const TreeSnapshot& before, const TreeSnapshot& after,
                    const std::function<bool(const TreeChange&)>& allowed) {
  const std::vector<TreeChange> changes = tree_changes(before, after, allowed);
  if (changes.empty()) return;
  fail_plain(ours::kNothingElseChanges, "nothing may be created outside the home's own files; found: " +
                                            changes.front().path.native() + " (" + changes.front().what() + ")");
}

}  // namespace

void expect_only_own_files(const Stage& stage, const TreeSnapshot& before) {
  const fs::path& home = stage.home();
  const TreeSnapshot after = snapshot_tree(stage.root());
  const std::set<fs::path> perches = perches_in(before, home);
  const std::set<fs::path> own_directories = new_own_directories(home, before, after);
  const auto allowed = [&](const TreeChange& change) {
    if (change.path == home) return true;  // its own entries changed
    if (below_any(change.path, own_directories)) return true;
    if (is_own_home_file(change, home)) return true;
    if (is_unnamed_file_beside_perches(change, home)) return true;
    return perches.contains(change.path.parent_path()) && is_regular_file(change);
  };
  expect_changes(before, after, allowed);
}

}  // namespace robustness
