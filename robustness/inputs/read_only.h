#pragma once
// Makes a file or directory unwritable for the tool, root included, for the
// object's life: the write bits go, and when the suite runs as root (for
// whom modes mean nothing) the file system's immutable attribute is set as
// well. A probe then tries to write and ends the case with a setup failure
// if it still can. Both are undone on destruction, so the home can be removed.

#include <sys/stat.h>

#include <filesystem>

namespace robustness {

class ReadOnly {
 public:
  explicit ReadOnly(std::filesystem::path path);
  ~ReadOnly();
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;

 private:
  void restore() noexcept;

  std::filesystem::path path_;
  mode_t mode_ = 0;
  bool immutable_ = false;
};

}  // namespace robustness
