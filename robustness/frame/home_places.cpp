/*
 * Places paths by their text alone, so removed ones can be judged too.
 */
#include "robustness/frame/home_places.h"

namespace robustness {

namespace fs = std::filesystem;

bool is_within(const fs::path& path, const fs::path& dir) {
  const fs::path relative = path.lexically_relative(dir);
  // Equal paths give ".", which counts as within; an empty result means no relative form exists.
  return !relative.empty() && *relative.begin() != "..";
}

bool is_file_beside_perches(const TreeChange& change, const fs::path& home) {
  return change.path.parent_path() == home / "veskery" && change.latest().type == fs::file_type::regular;
}

}  // namespace robustness
