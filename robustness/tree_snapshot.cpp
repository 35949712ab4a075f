/*
 * Records the state of every entry reached in a directory tree, keyed by path, and lists how two
 * such records differ. A caller takes one snapshot before a run and one after it, and tree_changes
 * drops the differences that `allowed` accepts.
 */
#include "robustness/tree_snapshot.h"

#include <system_error>

#include "fixtures/file_io.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

EntryState state_of(const fs::path& path) {
  EntryState state;
  std::error_code ec;
  // Looks at a link itself, not at its target, so a link pointed elsewhere shows as changed.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec) return state;
  state.type = status.type();
  state.perms = status.permissions();
  if (state.type == fs::file_type::symlink) {
    state.link_target = fs::read_symlink(path, ec).native();
  } else if (state.type == fs::file_type::regular) {
    // A file that cannot be read keeps digest 0; its size still tells.
    state.size = fs::file_size(path, ec);
    // std::hash values compare only within one execution of the program, so a snapshot is of no
    // use to a later one.
    if (const auto content = fixtures::read_whole_file(path)) state.digest = std::hash<std::string>{}(*content);
  }
  return state;
}

}  // namespace

// An empty left_out equals no entry's path, so nothing is skipped.
TreeSnapshot snapshot_tree(const fs::path& root) { return snapshot_tree(root, fs::path()); }

TreeSnapshot snapshot_tree(const fs::path& root, const fs::path& left_out) {
  TreeSnapshot snapshot;
  snapshot[root] = state_of(root);
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (it->path() == left_out) {
      // Without this the iterator would still descend and record what lies below left_out.
      it.disable_recursion_pending();
      continue;
    }
    snapshot[it->path()] = state_of(it->path());
  }
  return snapshot;
}

std::vector<TreeChange> tree_changes(const TreeSnapshot& before, const TreeSnapshot& after,
                                     const std::function<bool(const TreeChange&)>& allowed) {
  std::vector<TreeChange> changes;
  const auto keep = [&](const fs::path& path, const char* what) {
    TreeChange change{path, what};
    if (!allowed(change)) changes.push_back(std::move(change));
  };
  for (const auto& [path, state] : after) {
    const auto old = before.find(path);
    if (old == before.end()) {
      keep(path, "created");
    } else if (!(old->second == state)) {
      keep(path, "changed");
    }
  }
  // The loop above meets only paths that still exist, so those that are gone need a pass over
  // `before`.
  for (const auto& [path, state] : before) {
    if (!after.contains(path)) keep(path, "removed");
  }
  return changes;
}

}  // namespace robustness
