#include "bench/program_copies.h"

namespace bench {

namespace fs = std::filesystem;

fs::path ProgramCopies::of(const fs::path& program) {
  const fs::path copy = dir_.path() / program.filename();
  if (!fs::exists(copy)) {
    fs::copy_file(program, copy);  // one sendfile: the page cache gets it in large pieces
    fs::permissions(copy, fs::status(program).permissions());
  }
  return copy;
}

}  // namespace bench
