#pragma once
// The sentinel TAV_HOME/last-seen-version.json: the version the user last
// saw, always written as the compact `{"version":"X"}`.
//
// Writes replace the file atomically (temporary file in the same
// directory, fsync, rename), so a crash at any point leaves either the old or
// the new sentinel, never a torn or empty one. Every writer
// holds the sentinel lock (sentinel_lock.h), which is why the temporary file
// can have a fixed name: a leftover in its place is removed first.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr const char* kSentinelName = "last-seen-version.json";
inline constexpr const char* kSentinelTempName = ".last-seen-version.json.tmp";
inline constexpr std::size_t kSentinelLimit = 64 * 1024;

// The longest version a sentinel can hold: its whole text must stay within
// the limit read_sentinel takes, or the next hook finds it unusable.
inline constexpr std::size_t kMaxRecordedVersionSize =
    kSentinelLimit - std::string_view(R"({"version":""})").size();

// A semantic version of at most kMaxRecordedVersionSize bytes: what
// write_sentinel may record so that read_sentinel gives it back.
bool is_recordable_version(std::string_view version);

struct SentinelReading {
  enum class Kind {
    missing,   // no sentinel: a first install
    unusable,  // not JSON, not an object, no string `version`, not a semantic version, too large
    version,   // a usable version
  };
  Kind kind = Kind::missing;
  std::string version;  // for Kind::version
};

SentinelReading parse_sentinel(std::string_view bytes);

// Throws std::system_error when the sentinel exists but cannot be read:
// what we cannot read we must not overwrite.
SentinelReading read_sentinel(const std::filesystem::path& home);

// The quiet path's read: one open and one read into a buffer on the stack,
// with no fstat and no read of the end, as a hook that finds its own version
// needs nothing more. Gives a missing sentinel, or a usable version read
// whole (a short read: the end); absent for anything else, which only
// read_sentinel judges. A version read so is trusted only to find the quiet
// path, which writes nothing, whatever kind of file held it.
inline constexpr std::size_t kSentinelProbeSize = 1024;
std::optional<SentinelReading> read_sentinel_at_once(const std::filesystem::path& home);

// `{"version":"X"}`, no blank, no line end. `version` must be a valid
// semantic version, whose characters need no JSON escaping.
std::string sentinel_text(std::string_view version);

// Throws std::system_error; the temporary file is removed on failure.
void write_sentinel(const std::filesystem::path& home, std::string_view version);

}  // namespace vesk
