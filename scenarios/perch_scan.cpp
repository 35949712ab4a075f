#include "scenarios/perch_scan.h"

#include <system_error>

#include "tool/decode.h"

namespace scenarios {

namespace fs = std::filesystem;

void for_each_perch_directory(const fs::path& home, const std::function<void(const fs::path&)>& visit) {
  std::error_code ec;
  fs::directory_iterator it(home / "veskery", ec);
  if (ec) return;
  // A failed step leaves the iterator at its end, so an unreadable entry
  // ends the listing rather than stopping the scenario.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path entry = it->path();
    std::error_code kind_error;
    if (!fs::is_directory(entry, kind_error) || kind_error) continue;
    visit(entry);
  }
}

std::string perch_id_of(const fs::path& perch_directory) {
  return tool::decode_utf8(perch_directory.filename().native());
}

bool exists_at(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !ec;
}

}  // namespace scenarios
