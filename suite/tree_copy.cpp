#include "suite/tree_copy.h"

#include <string>
#include <system_error>

namespace suite {

namespace {

namespace fs = std::filesystem;

// The copy recurses and holds a listing a level: a tree a tool made 100,000
// levels deep must not cost the stack or the descriptor limit.
constexpr int kDeepestLevel = 64;

void copy_entry(const fs::directory_entry& entry, const fs::path& to, int level);

// A directory's own permissions and time are set last: its entries change its
// time, and a read-only directory could not take them.
void copy_directory(const fs::path& from, const fs::path& to, int level) {
  if (level > kDeepestLevel) {
    throw fs::filesystem_error("more than " + std::to_string(kDeepestLevel) + " levels deep", from,
                               std::make_error_code(std::errc::filename_too_long));
  }
  fs::create_directory(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    copy_entry(entry, to / entry.path().filename(), level + 1);
  }
  fs::permissions(to, fs::status(from).permissions());
  fs::last_write_time(to, fs::last_write_time(from));
}

void copy_entry(const fs::directory_entry& entry, const fs::path& to, int level) {
  const fs::file_status status = entry.symlink_status();
  if (fs::is_symlink(status)) {
    fs::copy_symlink(entry.path(), to);
  } else if (fs::is_directory(status)) {
    copy_directory(entry.path(), to, level);
  } else if (fs::is_regular_file(status)) {
    fs::copy_file(entry.path(), to);
    fs::permissions(to, status.permissions());
    fs::last_write_time(to, fs::last_write_time(entry.path()));
  }
}

}  // namespace

void copy_tree(const fs::path& from, const fs::path& to) { copy_directory(from, to, 0); }

}  // namespace suite
