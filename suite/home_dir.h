#pragma once
// A scenario's home directory: new, uniquely named and empty, under the
// system temporary directory; removed with all its contents on release
// (removal errors ignored). With --keep-failed, a home released while a
// failure unwinds is kept and its path handed to the harness.

#include <filesystem>

namespace suite {

class HomeDir {
 public:
  HomeDir();  // throws suite::Failure carrying the system's error only
  ~HomeDir();
  HomeDir(const HomeDir&) = delete;
  HomeDir& operator=(const HomeDir&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
  int exceptions_at_entry_;
};

}  // namespace suite
