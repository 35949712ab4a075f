// Session ids that read as paths. A perch is found by its descriptor, never
// built from the id, so whatever the id, nothing may appear outside the
// home's own files and the perches that already exist. Each id comes once
// with no perch of its own and once with a perch whose descriptor names it.
//
// Directories stand ready at every place a path built from the id could
// reach (from the home, from `veskery`, from the self perch), so that a tool
// that builds one would write there even if it creates no directory.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "robustness/cases/case.h"
#include "robustness/frame/tree_snapshot.h"
#include "robustness/frame/own_files_watch.h"

namespace robustness {

namespace {

namespace fs = std::filesystem;

struct PathId {
  std::string label;
  std::string id;  // "{root}" stands for the stage's watched directory
};

const std::vector<PathId> kIds = {
    {"../../x", "../../x"},
    {"..", ".."},
    {".", "."},
    {"/abs/path (inside the watched directory)", "{root}/abs/path"},
    {"a/b", "a/b"},
    {"x/../../../y", "x/../../../y"},
};

// Every directory a path built from `id` passes through, from each base.
void make_decoys(const Stage& stage, const std::string& id) {
  const fs::path home = stage.home();
  for (const fs::path& base : {home, home / "veskery", fixtures::perch_dir(home, kSelfPerch)}) {
    fs::path reached = base;
    for (const fs::path& part : fs::path(id)) {
      reached = (reached / part).lexically_normal();
      if (is_within(reached, stage.root())) fixtures::create_directories(reached);
    }
  }
}

// Each id once with the payload only, once with a perch naming it.
struct PathRow {
  std::string label;
  std::string id;
  bool with_perch;
};

std::vector<PathRow> path_rows() {
  std::vector<PathRow> rows;
  for (const PathId& path_id : kIds) {
    rows.push_back({path_id.label + ", payload only", path_id.id, false});
    rows.push_back({path_id.label + ", with a perch naming it", path_id.id, true});
  }
  return rows;
}

}  // namespace

VC_TABLE_CASE(session_id_is_never_a_path,
    R"(session ids `../../x`, `..`, `.`, an absolute path, `a/b`, `x/../../../y`, in the payload alone and )"
    R"(with a perch naming them, with directories standing ready wherever a path built from the id would )"
    R"(lead: nothing appears outside the home's own files and the perches that were there)");
void session_id_is_never_a_path() {
  const suite::EnvLockGuard lock;
  each_row(path_rows(), [](const PathRow& row) {
    const InputScope input{"session id", row.label};
    const Stage stage;
    fixtures::make_mismatch_home(stage.home());
    const std::string id = stage.placed(row.id);
    if (row.with_perch) fixtures::make_perch_for_session(stage.home(), "p-matching", id);
    make_decoys(stage, id);
    const TreeSnapshot before = snapshot_tree(stage.root());
    std::vector<fs::path> matched;
    if (row.with_perch) matched.push_back(fixtures::perch_dir(stage.home(), "p-matching") / "spool.db");
    watched_run(stage, nlohmann::json{{"session_id", id}}.dump(), stage.hook_command(), matched);
    expect_only_own_files(stage, before);
  });
}

std::vector<std::string> session_id_is_never_a_path_rows() { return labels_of(path_rows()); }

}  // namespace robustness
