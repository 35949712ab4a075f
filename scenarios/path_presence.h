#pragma once
// Whether something stands at a path, in the two senses the checks need. A
// path that cannot be examined counts as absent in both.

#include <filesystem>

namespace scenarios {

// A file, directory or anything else that a path reaches, links followed:
// for what must be there to be used, such as a spool.
bool exists_at(const std::filesystem::path& path);

// Anything at all at the path itself, links not followed: for what must not
// be there, where a link, even one that leads nowhere, is already too much.
bool anything_at(const std::filesystem::path& path);

}  // namespace scenarios
