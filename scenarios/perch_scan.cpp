/*
 * Passes each listed entry of veskery through a non-throwing directory test, so one entry that
 * cannot be examined does not end the scan.
 */
#include "scenarios/perch_scan.h"

#include <system_error>

#include "tool/directory_listing.h"

namespace scenarios {

namespace fs = std::filesystem;

void for_each_perch_directory(const fs::path& home, const std::function<void(const fs::path&)>& visit) {
  tool::for_each_directory_entry(home / "veskery", [&](const fs::path& entry) {
    std::error_code kind_error;
    if (fs::is_directory(entry, kind_error) && !kind_error) visit(entry);
  });
}

}  // namespace scenarios
