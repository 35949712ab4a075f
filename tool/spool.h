#pragma once
// Readers of a perch's spool, HOME/veskery/<vesk_id>/spool.db, for both
// suites. They only read, never create the file, never fail: every problem
// folds into absent, none or 0, and the caller judges that in its own words.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Body of the newest version-change row, or absent.
std::optional<std::string> spool_version_change_body(const std::filesystem::path& home,
                                                     std::string_view vesk_id);

// Number of version-change rows, or 0.
std::int64_t count_version_change_rows(const std::filesystem::path& home, std::string_view vesk_id);

// The same for the spool of a perch directory as a listing names it, byte
// for byte: a name that is not UTF-8 has no id text that would reach it.
std::int64_t count_version_change_rows_at(const std::filesystem::path& perch_directory);

// A version-change row's body as the spool holds it, of whatever storage
// class.
struct VersionChangeBody {
  std::string bytes;
  bool text = true;  // of the TEXT storage class, in UTF-8

  bool operator==(const VersionChangeBody&) const = default;
};

// Every version-change body in the spool of a perch directory, oldest
// first; none when the spool cannot be read to its end.
std::vector<VersionChangeBody> version_change_bodies_at(const std::filesystem::path& perch_directory);

}  // namespace tool
