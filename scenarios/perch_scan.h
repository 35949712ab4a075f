#pragma once
// Visits every directory directly under HOME/veskery, in listing order.
// A `veskery` that cannot be listed visits nothing. Entries the listing
// cannot read are skipped and the listing goes on, and so is anything that
// is not a directory (symbolic links are followed; a path that cannot be
// examined counts as no directory). Nothing deeper than one level is looked
// at. `visit` gets the entry's path byte for byte, and may end the scenario
// by throwing; the listing is released on the way out.

#include <filesystem>
#include <functional>

namespace scenarios {

void for_each_perch_directory(const std::filesystem::path& home,
                              const std::function<void(const std::filesystem::path&)>& visit);

}  // namespace scenarios
