/*
 * Lists a directory through readdir, passing over entries that fail to read. The loop that decides
 * whether to go on takes its reads from a callable, so it does not depend on a real directory; the
 * visitor below supplies one bound to an open handle.
 */
#include "runner/directory_listing.h"

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace runner {

namespace {

struct CloseDir {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// readdir reports a failed entry by a null result with errno set; whether
// it moved past the entry shows in its position.
ListingRead read_one(DIR* dir) {
  const long before = ::telldir(dir);
  // Cleared after telldir and right before readdir, since a null result with errno still 0 is the
  // only sign of the end.
  errno = 0;
  const dirent* entry = ::readdir(dir);
  if (entry != nullptr) return {ListingRead::Result::entry, entry->d_name, false};
  if (errno == 0) return {};
  const long after = ::telldir(dir);
  return {ListingRead::Result::failed, {}, before != -1 && after != -1 && after != before};
}

}  // namespace

std::optional<std::string> next_readable_name(const std::function<ListingRead()>& read) {
  for (;;) {
    ListingRead step = read();
    switch (step.result) {
      case ListingRead::Result::entry: return std::move(step.name);
      case ListingRead::Result::end: return std::nullopt;
      case ListingRead::Result::failed:
        // Trying again at an unchanged position could loop for ever.
        if (!step.moved_on) return std::nullopt;
        break;
    }
  }
}

void for_each_directory_entry(const std::filesystem::path& directory,
                              const std::function<void(const std::filesystem::path&)>& visit) {
  const std::unique_ptr<DIR, CloseDir> dir(::opendir(directory.c_str()));
  if (!dir) return;
  const auto read = [&dir] { return read_one(dir.get()); };
  while (const std::optional<std::string> name = next_readable_name(read)) {
    if (*name == "." || *name == "..") continue;
    visit(directory / *name);
  }
}

}  // namespace runner
