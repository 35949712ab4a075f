/*
 * Builds the paths that the tests look at and turns directories into lists of strings. Directory
 * iteration has no fixed order, so both kinds of list are sorted before they are returned and can
 * be compared directly.
 */
#include "tests/vesk/home_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "fixtures/perch.h"
#include "fixtures/sentinel.h"
#include "toolkit/system_error.h"

namespace vesk_test {

namespace fs = std::filesystem;

fs::path sentinel_path(const fs::path& home) { return home / fixtures::kSentinelName; }

fs::path spool_path(const fs::path& home, std::string_view id) { return fixtures::perch_dir(home, id) / "spool.db"; }

std::vector<std::string> tree_snapshot(const fs::path& home) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    struct stat st {};
    toolkit::checked_call(::lstat(entry.path().c_str(), &st), "lstat " + entry.path().string());
    std::ostringstream line;
    // A file replaced by rename shows a new inode, and one rewritten in place shows a new mtime,
    // so either kind of write is visible even when the size stays equal.
    line << fs::relative(entry.path(), home).string() << " ino=" << st.st_ino << " size=" << st.st_size
         << " mtime=" << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    entries.push_back(line.str());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vesk_test
