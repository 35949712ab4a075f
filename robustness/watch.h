#pragma once
// What a run may leave behind in a stage's watched directory. Both checks
// compare a snapshot taken before the run with one taken now, and fail with
//   <input>: nothing may be created outside the home's own files; found: PATH (created|changed|removed)

#include <filesystem>

#include "robustness/expectation.h"
#include "robustness/stage.h"
#include "robustness/tree_snapshot.h"

namespace robustness {

// True when `path` lies below `dir` (compared as written, not resolved).
bool is_within(const std::filesystem::path& path, const std::filesystem::path& dir);

// What lies outside the home, for expect_nothing_outside_home: the home is
// left out, so its files are not even opened.
TreeSnapshot snapshot_outside_home(const Stage& stage);

// Nothing outside the home changed: not the directories above it, not TMPDIR.
void expect_nothing_outside_home(const Input& input, const Stage& stage, const TreeSnapshot& before);

// Stricter, for inputs that could be taken for paths, on snapshots of the
// whole stage (snapshot_tree of its root): besides that, inside
// the home only the home's own files changed (regular files directly in it,
// none of them named like a spool) and files directly in the perches that
// existed before (directories of `veskery` that held an `info.json`).
void expect_only_own_files(const Input& input, const Stage& stage, const TreeSnapshot& before);

}  // namespace robustness
