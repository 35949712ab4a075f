#pragma once
// A scenario's home directory: new and empty, the directory "home" in a
// uniquely named directory of the case's own under the system temporary
// directory (TMPDIR/<prefix>-XXXXXX/home, the prefix the suite's own). The tool is told only of
// the home, and the case's directory is what goes on release, with all its
// contents: so a tool that renames its home, or makes a sibling of it, still
// leaves nothing in TMPDIR. The case's directory is held open, so should a
// tool rename that too (it can tell it from the home's path), it is removed
// wherever it went on the same file system. Removal also goes where a tool took the owner's
// permissions away (tree_removal.h). Every name is gone when the release
// returns; within a case the file system frees their storage on the run's
// release thread (late_release.h), while the suite goes on. A removal that still fails changes no
// outcome; its first path is named in one line (note_warning). With
// --keep-failed, a home released while a failure unwinds is kept and its
// path handed to the harness.

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <string_view>

#include "toolkit/unique_fd.h"

namespace suite {

class HomeDir {
 public:
  // Named <tmp>/<prefix>-XXXXXX, the prefix the suite's own. Throws
  // toolkit::Failure: "cannot create a home directory in "DIR": " and the
  // system's error.
  explicit HomeDir(std::string_view prefix = "home");
  ~HomeDir();
  HomeDir(const HomeDir&) = delete;
  HomeDir& operator=(const HomeDir&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }
  // The directory of the case's own that holds the home.
  const std::filesystem::path& case_dir() const noexcept { return case_dir_; }

 private:
  // Where the case's directory is now: its own path, or where a tool moved it.
  std::filesystem::path case_dir_now() const;

  std::filesystem::path case_dir_;
  toolkit::UniqueFd case_fd_;  // O_PATH, to find the directory after a rename
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::filesystem::path path_;
  int exceptions_at_entry_;
};

// Removes the case directories of every HomeDir still alive, and the other
// live directories below; the last resort of a second signal
// (toolkit/interrupt.h), when no case unwinds any more. From then on no
// live directory is made, and none is made again by the permit below.
void remove_live_homes() noexcept;

// Another directory of the suite's own in the temporary directory that the
// last resort removes while it stands: "<root>/<prefix>-XXXXXX" made, or
// empty with errno set; forget_live_dir once it is gone or kept.
std::filesystem::path make_live_dir(const std::filesystem::path& root, std::string_view prefix);
void forget_live_dir(const std::filesystem::path& dir) noexcept;

// Held while directories are made with their parents inside a home: one made
// just after the last resort removed the homes would bring a case directory
// back, for good. Whoever waits for it once the last resort has begun waits
// until the process dies.
std::unique_lock<std::mutex> live_dir_permit();

}  // namespace suite
