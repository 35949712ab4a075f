#pragma once
// A scenario's home directory: new, uniquely named and empty, under the
// system temporary directory; removed with all its contents on release, also
// where a tool took the owner's permissions away (tree_removal.h). A removal
// that still fails changes no outcome; its first path is named in one line
// (note_warning). With --keep-failed, a home released while a failure
// unwinds is kept and its path handed to the harness.

#include <filesystem>
#include <string_view>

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

 private:
  std::filesystem::path path_;
  int exceptions_at_entry_;
};

}  // namespace suite
