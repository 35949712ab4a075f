#pragma once
// Where a changed path lies, as the frame and the stricter own-files check
// both judge it.

#include <filesystem>

#include "robustness/frame/tree_snapshot.h"

namespace robustness {

// True when `path` is `dir` or lies below it (compared as written, not
// resolved).
bool is_within(const std::filesystem::path& path, const std::filesystem::path& dir);

// A regular file directly in the home's `veskery`, as it is now or was
// where it was removed: a file of the tool's own there (a lock over all the
// perches, say); never a directory, which would stand as a perch.
bool is_file_beside_perches(const TreeChange& change, const std::filesystem::path& home);

}  // namespace robustness
