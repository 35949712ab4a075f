#include "vesk/sentinel.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>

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

namespace {

constexpr std::string_view kCompactHead = R"({"version":")";
constexpr std::string_view kCompactTail = R"("})";

// The string of the compact form write_sentinel writes, when `bytes` are in
// it: no JSON parser needed. A quote or backslash inside rules it out, and
// any other byte a JSON string could not hold raw (a control character)
// fails the semantic-version test after, as the parser would have failed it.
std::optional<std::string_view> compact_version(std::string_view bytes) {
  if (!bytes.starts_with(kCompactHead) || !bytes.ends_with(kCompactTail) ||
      bytes.size() < kCompactHead.size() + kCompactTail.size()) {
    return std::nullopt;
  }
  const std::string_view inner = bytes.substr(kCompactHead.size(), bytes.size() - kCompactHead.size() - kCompactTail.size());
  if (inner.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
  return inner;
}

SentinelReading version_reading(std::string_view version) {
  if (!is_valid_semver(version) || !seam::recorded_version_usable(version)) {
    return {SentinelReading::Kind::unusable, {}};
  }
  return {SentinelReading::Kind::version, std::string(version)};
}

}  // namespace

SentinelReading parse_sentinel(std::string_view bytes) {
  if (const auto compact = compact_version(bytes)) return version_reading(*compact);
  static constexpr std::array<std::string_view, 1> kKeys{"version"};
  const auto members = pick_top_level_members(bytes, kKeys);
  if (!members || !(*members)[0].is_string()) return {SentinelReading::Kind::unusable, {}};
  return version_reading((*members)[0].text);
}

std::optional<SentinelReading> read_sentinel_at_once(const std::filesystem::path& home) {
  // Joined as text: path's operator/ splits the home into its components first.
  std::string path = home.native();
  if (!path.empty() && path.back() != '/') path += '/';
  path += kSentinelName;
  char buffer[kSentinelProbeSize];
  const UniqueFd fd(open_retry(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT || errno == ENOTDIR) return SentinelReading{SentinelReading::Kind::missing, {}};
    return std::nullopt;
  }
  ssize_t n;
  do {
    n = ::read(fd.get(), buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n < 0 || static_cast<std::size_t>(n) == sizeof buffer) return std::nullopt;
  SentinelReading reading = parse_sentinel(std::string_view(buffer, static_cast<std::size_t>(n)));
  if (reading.kind != SentinelReading::Kind::version) return std::nullopt;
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
