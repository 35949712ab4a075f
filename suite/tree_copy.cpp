#include "suite/tree_copy.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

void copy_entry(const fs::directory_entry& entry, const fs::path& to);

// A directory's own permissions and time are set last: its entries change its
// time, and a read-only directory could not take them.
void copy_directory(const fs::path& from, const fs::path& to) {
  fs::create_directory(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) copy_entry(entry, to / entry.path().filename());
  fs::permissions(to, fs::status(from).permissions());
  fs::last_write_time(to, fs::last_write_time(from));
}

void copy_entry(const fs::directory_entry& entry, const fs::path& to) {
  const fs::file_status status = entry.symlink_status();
  if (fs::is_symlink(status)) {
    fs::copy_symlink(entry.path(), to);
  } else if (fs::is_directory(status)) {
    copy_directory(entry.path(), to);
  } else if (fs::is_regular_file(status)) {
    fs::copy_file(entry.path(), to);
    fs::permissions(to, status.permissions());
    fs::last_write_time(to, fs::last_write_time(entry.path()));
  }
}

}  // namespace

void copy_tree(const fs::path& from, const fs::path& to) { copy_directory(from, to); }

}  // namespace suite
