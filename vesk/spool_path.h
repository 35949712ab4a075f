#pragma once
// Where a perch's spool lies: TAV_HOME/veskery/<perch>/spool.db, with the
// home's own path resolved.
//
// The spool is opened with SQLite's NOFOLLOW, which refuses a symbolic link
// in any component of the path. A home reached through links (a linked
// /tmp, HOME or TAV_HOME) is common and the user's own choice, so the home
// is resolved first. What lies inside it is the instances' making and never
// a link: `veskery`, a perch or a spool.db that is one may lead out of the
// home, and is left alone.

#include <filesystem>
#include <string_view>

namespace vesk {

// The spool's path below the resolved home, free of links as far as it
// exists. Throws std::system_error when the home cannot be resolved, and
// std::runtime_error naming the link when `veskery`, the perch or spool.db is
// one; NOFOLLOW at the open still refuses a link made after this check.
std::filesystem::path resolve_spool_path(const std::filesystem::path& home, std::string_view perch);

}  // namespace vesk
