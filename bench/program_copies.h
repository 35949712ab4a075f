#pragma once
// Every program the bench times runs from a copy written in one go, as an
// install writes it. The linker writes its output piece by piece, and the
// page cache then holds the file in small pieces: a process started from
// such a file takes a page fault for more of what it touches, and here the
// same binary started up to 12% slower from the linker's file than from a
// copy of it, the large ones most. Copies put every program in the state a
// user's installed (or freshly read) file is in, all alike.

#include <filesystem>

#include "suite/home_dir.h"

namespace bench {

class ProgramCopies {
 public:
  // A scratch directory, removed with the copies.
  ProgramCopies() = default;

  // A copy of program, made once, with its file name and permissions.
  // Throws std::filesystem::filesystem_error.
  std::filesystem::path of(const std::filesystem::path& program);

 private:
  suite::HomeDir dir_;
};

}  // namespace bench
