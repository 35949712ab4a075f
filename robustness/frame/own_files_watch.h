#pragma once
// What a run with a path-like input may leave behind in a stage's watched
// directory, stricter than its frame: compares a snapshot taken before the
// run with one taken now, and fails with
//   <current input>: nothing may be created outside the home's own files; found: PATH (created|changed|removed)

#include <filesystem>

#include "robustness/judging/expectation.h"
#include "robustness/stage/stage.h"
#include "robustness/frame/home_places.h"
#include "robustness/frame/tree_snapshot.h"

namespace robustness {

// For inputs that could be taken for paths, on snapshots of the whole stage
// (snapshot_tree of its root): nothing outside the home changed, and inside
// the home only the home's own files changed (regular files directly in it,
// none of them named like a spool, and directly in `veskery`, none named like
// a perch's files), directories it made directly in the home with all
// below them, and files directly in the perches that existed before
// (directories of `veskery` that held an `info.json`).
void expect_only_own_files(const Stage& stage, const TreeSnapshot& before);

}  // namespace robustness
