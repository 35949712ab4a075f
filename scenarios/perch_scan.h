#pragma once
// Visits every directory directly under HOME/veskery, in listing order.
// A `veskery` that cannot be listed visits nothing. Entries the listing
// cannot read are skipped, and so is anything that is not a directory
// (symbolic links are followed; a path that cannot be examined counts as no
// directory). Nothing deeper than one level is looked at. `visit` may end
// the scenario by throwing; the listing is released on the way out.

#include <filesystem>
#include <functional>
#include <string>

namespace scenarios {

void for_each_perch_directory(const std::filesystem::path& home,
                              const std::function<void(const std::filesystem::path&)>& visit);

// The perch id a perch directory stands for: its last component as text,
// ill-formed UTF-8 replaced by U+FFFD.
std::string perch_id_of(const std::filesystem::path& perch_directory);

// True when a file, directory or anything else exists at `path` (links
// followed); a path that cannot be examined counts as absent.
bool exists_at(const std::filesystem::path& path);

}  // namespace scenarios
