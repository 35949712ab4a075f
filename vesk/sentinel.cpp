#include "vesk/sentinel.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "vesk/json_members.h"
#include "vesk/posix_io.h"
#include "vesk/seams.h"
#include "vesk/semver.h"
#include "vesk/system_error.h"
#include "vesk/temporary_file.h"

namespace vesk {

bool is_recordable_version(std::string_view version) {
  return version.size() <= kMaxRecordedVersionSize && is_valid_semver(version);
}

SentinelReading parse_sentinel(std::string_view bytes) {
  static constexpr std::array<std::string_view, 1> kKeys{"version"};
  SentinelReading reading{SentinelReading::Kind::unusable, {}};
  const auto members = pick_top_level_members(bytes, kKeys);
  if (!members || !(*members)[0].is_string() || !is_valid_semver((*members)[0].text)) return reading;
  if (!seam::recorded_version_usable((*members)[0].text)) return reading;
  reading.kind = SentinelReading::Kind::version;
  reading.version = (*members)[0].text;
  return reading;
}

SentinelReading read_sentinel(const std::filesystem::path& home) {
  const std::string path = (home / kSentinelName).string();
  ReadResult read = read_regular_file(path, kSentinelLimit);
  switch (read.status) {
    case ReadStatus::ok: return parse_sentinel(read.bytes);
    case ReadStatus::missing: return {SentinelReading::Kind::missing, {}};
    case ReadStatus::too_large: return {SentinelReading::Kind::unusable, {}};
    case ReadStatus::failed: break;
  }
  throw_errno("cannot read " + path, read.error);
}

std::string sentinel_text(std::string_view version) {
  std::string text;
  text.reserve(version.size() + 14);
  text += "{\"version\":\"";
  text += version;
  text += "\"}";
  return text;
}

void write_sentinel(const std::filesystem::path& home, std::string_view version) {
  const std::string temp = (home / kSentinelTempName).string();
  const std::string final_path = (home / kSentinelName).string();
  if (seam::sentinel_written_otherwise(final_path, version)) return;
  // A leftover in the temporary's place may be a crashed writer's file, or
  // anything else: a FIFO would block the open, a hard link would have
  // another file truncated. Under the sentinel lock it is no one's, so it
  // goes, and the temporary is always a file of our own making.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) throw_errno("cannot remove " + temp);
  UniqueFd fd(open_retry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd) throw_errno("cannot create " + temp);
  TemporaryFile guard(temp);
  if (!write_all(fd.get(), sentinel_text(version))) throw_errno("cannot write " + temp);
  fsync_or_throw(fd.get(), "cannot flush " + temp);
  fd.reset();
  if (::rename(temp.c_str(), final_path.c_str()) != 0) throw_errno("cannot replace " + final_path);
  guard.keep();
  // The directory is not flushed after the rename: the file's own fsync
  // above is what keeps a torn or empty sentinel out. A power cut before the
  // rename reaches the disk brings back the old sentinel, so at worst a
  // notice is shown once more; not worth a second fsync on every write.
}

}  // namespace vesk
