#pragma once
// A directory's entries in the order the platform lists them, for looking
// at what the tool left behind. Never fails: a directory that cannot be
// opened lists nothing, and an entry whose read fails is skipped while the
// listing goes on past it. It ends early only where the platform cannot
// move past a failed read, since another try would fail the same way.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace runner {

// One read of a listing, as the platform reports it.
struct ListingRead {
  enum class Result { entry, failed, end };
  Result result = Result::end;
  std::string name;       // for `entry`
  bool moved_on = false;  // for `failed`: the position went past the entry that failed
};

// The name of the next entry that could be read, or absent at the end (or at
// a failed read that did not move on).
std::optional<std::string> next_readable_name(const std::function<ListingRead()>& read);

// Calls `visit` with the full path of every entry of `directory` but "." and
// "..". `visit` may throw; the listing is closed on the way out.
void for_each_directory_entry(const std::filesystem::path& directory,
                              const std::function<void(const std::filesystem::path&)>& visit);

}  // namespace runner
