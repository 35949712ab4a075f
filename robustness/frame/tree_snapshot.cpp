#include "robustness/frame/tree_snapshot.h"

#include <sys/stat.h>

#include <system_error>

#include "fixtures/file_io.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

fs::file_type type_of(mode_t mode) {
  if (S_ISREG(mode)) return fs::file_type::regular;
  if (S_ISDIR(mode)) return fs::file_type::directory;
  if (S_ISLNK(mode)) return fs::file_type::symlink;
  if (S_ISFIFO(mode)) return fs::file_type::fifo;
  if (S_ISSOCK(mode)) return fs::file_type::socket;
  if (S_ISCHR(mode)) return fs::file_type::character;
  if (S_ISBLK(mode)) return fs::file_type::block;
  return fs::file_type::unknown;
}

EntryState state_of(const fs::path& path, const ContentReader& content) {
  EntryState state;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return state;
  state.type = type_of(st.st_mode);
  state.perms = static_cast<fs::perms>(st.st_mode & 07777);
  state.uid = st.st_uid;
  state.gid = st.st_gid;
  std::error_code ec;
  if (state.type == fs::file_type::symlink) {
    state.link_target = fs::read_symlink(path, ec).native();
  } else if (state.type == fs::file_type::regular) {
    // A file that cannot be read keeps digest 0; its size still tells.
    state.size = static_cast<std::uintmax_t>(st.st_size);
    if (const auto bytes = content(path)) state.digest = std::hash<std::string>{}(*bytes);
  }
  return state;
}

}  // namespace

TreeSnapshot snapshot_tree(const fs::path& root) { return snapshot_tree(root, fs::path()); }

TreeSnapshot snapshot_tree(const fs::path& root, const fs::path& left_out) {
  return snapshot_tree(root, left_out, [](const fs::path& path) { return fixtures::read_whole_file(path); });
}

TreeSnapshot snapshot_tree(const fs::path& root, const fs::path& left_out, const ContentReader& content) {
  TreeSnapshot snapshot;
  snapshot[root] = state_of(root, content);
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (it->path() == left_out) {
      it.disable_recursion_pending();
      continue;
    }
    snapshot[it->path()] = state_of(it->path(), content);
    // The iterator holds a descriptor a level and each key is a whole path:
    // a tree 100,000 levels deep would cost the descriptor limit and
    // gigabytes. The deepest directories are recorded, not entered.
    if (it.depth() + 1 >= kDeepestLevel) it.disable_recursion_pending();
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
  for (const auto& [path, state] : before) {
    if (!after.contains(path)) keep(path, "removed");
  }
  return changes;
}

}  // namespace robustness
