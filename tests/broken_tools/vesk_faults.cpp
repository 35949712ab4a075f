// The faults of `vesk_faulty`, the broken-tool matrix's test build of our
// vesk: the seams of vesk/seams.h, answered as a broken (or a merely
// different) tool would. VESK_FAULT names the one fault to commit; unset or
// unknown, every seam answers as vesk does. Each is a fault that only the
// tool's inside can have, so no wrapper script could make it.
//
//   no_sentinel_lock   the sentinel lock is not taken
//   stop_hook_active_last_only  stop_hook_active honoured only as the
//                      payload's last member
//   prerelease_of_own_as_equal  a recorded pre-release of the own version
//                      counts as the own version
//   build_metadata_as_first_install  a recorded version with build
//                      metadata counts as none
//   nested_session_id_first  a descriptor's first "session_id", at any
//                      depth, names its session
//   old_version_from_changelog  the block's old version is the release
//                      below the new one in the changelog
//   independent_choices  benign: what another tool may choose where the
//                      contract leaves it open: a lock file of another
//                      name, a line of its own on stderr after every
//                      hook-idle, perches passed over whose owner is gone,
//                      whose mode is neither listen nor live, whose
//                      vesk_id is not their directory's or that lack
//                      `started`, a descriptor
//                      that is a link read through it, a block declined
//                      where the home or the perch takes no writes, a
//                      recorded version over 255 bytes read as none and
//                      not recorded by version-remind (exit 2), error texts
//                      of its own, a release listed twice counted as two
//                      steps, the spool column of extra_spool_column
//   temp_file_every_turn  a new file in the home at every turn
//   file_in_working_directory  a log file in the working directory, where
//                      that lies beside TMPDIR, so never in the source tree
//                      the sixteen run in
//   rewrite_descriptor  the matched perch's info.json gets a member
//   follow_sentinel_link  a sentinel link is written through
//   change_other_senders_row  other senders' rows marked as seen
//   extra_spool_column  benign: `messages` has a NOT NULL column without
//                      a default, filled on every insert
//   blob_body_beside_prerelease  the block queued as a BLOB where its old
//                      version has a pre-release or build metadata
//   unusable_version_kept  a first install keeps an old version text that
//                      is none but looks like one (v1.10.9, 1.10) in a
//                      member `previous` of the rewritten sentinel
//   no_perch_sentinel_rewritten  with no perch of the session, a downgrade
//                      or a change of build metadata rewrites the sentinel
//   nested_old_version_first  the block's old version is the sentinel's
//                      first "version" at any depth, where the key stands twice
//   own_directory_short_wait  benign: a lock file of its own in a
//                      directory of its own in the home (.its-own), held
//                      for the turn, and a locked spool waited for 1.5 s
//                      at most, so that the next turn delivers
//   detached_marker    after a delivery, a child left behind (its output
//                      on /dev/null) marks `.more-done` in the perch 50 ms
//                      after the tool has exited
//   non_psyche_name_as_psyche  a perch whose name does not end in -psyche
//                      is taken for a psyche perch (its base: the name less
//                      seven characters, or the whole of a shorter one)
//   block_below_earlier_rows  the block inserted with an id below every
//                      row's in the spool, so that it is not the newest
//   other_spool_choices  benign: a spool of another shape (columns in
//                      another order, a generated one among them, the id
//                      a plain column beside the rowid), in WAL journal
//                      mode when this tool makes it, -wal and -shm left
//                      beside it, a lock file of its own in the perch and
//                      one directly in `veskery`

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "vesk/changelog.h"
#include "vesk/diagnostics.h"
#include "vesk/json_members.h"
#include "vesk/perch.h"
#include "vesk/posix_io.h"
#include "vesk/semver.h"
#include "vesk/seams.h"
#include "vesk/sentinel.h"
#include "vesk/unique_fd.h"
#include "vesk/version_remind.h"

namespace vesk::seam {

namespace {

bool chosen(std::string_view fault) noexcept {
  const char* name = std::getenv("VESK_FAULT");
  return name != nullptr && fault == name;
}

// independent_choices: the longest version that tool reads or records.
constexpr std::size_t kIndependentLongestVersion = 255;

// Closes a descriptor when the hold that owns it goes.
Hold hold_fd(int fd) {
  if (fd < 0) return nullptr;
  return Hold(new int(fd), [](void* held) {
    ::close(*static_cast<int*>(held));
    delete static_cast<int*>(held);
  });
}

// A lock file `name` directly in `dir`, opened through no link, held.
Hold lock_in(const std::filesystem::path& dir, const char* name) {
  const UniqueFd at(open_retry(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!at) return nullptr;
  const int fd = openat_retry(at.get(), name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return hold_fd(fd);
}

// Whether `dir` lies beside TMPDIR, as the robustness suite's working
// directory does; the sixteen run the tool in the source tree, where the
// matrix must leave nothing behind.
bool beside_tmpdir(const std::filesystem::path& dir) {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && std::filesystem::path(tmpdir).parent_path() == dir.parent_path();
}

// temp_file_every_turn and file_in_working_directory.
void leave_files(const std::filesystem::path& home) {
  if (chosen("temp_file_every_turn")) {
    std::string name = (home / ".vesk-turn-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) ::close(fd);
  }
  if (chosen("file_in_working_directory") && beside_tmpdir(std::filesystem::current_path())) {
    UniqueFd fd(open_retry("vesk-hook.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd) write_all(fd.get(), "turn\n");
  }
}

// independent_choices: a descriptor whose "pid" names no process is a
// stale perch, and so is one whose mode is neither listen nor live, whose
// vesk_id is not its directory's name or that lacks the `started` every
// host writes.
bool trusted_descriptor(std::string_view bytes, std::string_view name) {
  static constexpr std::array<std::string_view, 3> kKeys{"mode", "vesk_id", "started"};
  const auto members = pick_top_level_members(bytes, kKeys);
  if (!members || !(*members)[0].is_string() || !(*members)[1].is_string() || !(*members)[2].is_string()) {
    return false;
  }
  const std::string& mode = (*members)[0].text;
  return (mode == "listen" || mode == "live") && (*members)[1].text == name;
}

bool owner_alive(std::string_view bytes) {
  constexpr std::string_view kKey = "\"pid\":";
  const std::size_t at = bytes.find(kKey);
  if (at == std::string_view::npos) return true;
  const long pid = std::strtol(std::string(bytes.substr(at + kKey.size(), 24)).c_str(), nullptr, 10);
  return pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// old_version_from_changelog: the release whose heading follows the
// heading of `version` in the changelog.
std::optional<std::string> release_below(const std::filesystem::path& changelog, const std::string& version) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(changelog, ec) || std::filesystem::file_size(changelog, ec) > 65536) {
    return std::nullopt;
  }
  std::ifstream in(changelog);
  std::string line;
  bool next = false;
  while (std::getline(in, line)) {
    if (!line.starts_with("## [")) continue;
    const std::string release = line.substr(4, line.find(']') - 4);
    if (next) return release;
    next = release == version;
  }
  return std::nullopt;
}

// extra_spool_column and independent_choices: one more column of the
// tool's own, NOT NULL without a default, filled on every insert.
constexpr SpoolSql kWithOrigin{
    "CREATE TABLE IF NOT EXISTS messages ("
    "id INTEGER PRIMARY KEY, "
    "from_id TEXT NOT NULL, "
    "body TEXT NOT NULL, "
    "origin TEXT NOT NULL, "
    "created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))",
    "INSERT INTO messages (from_id, body, origin) VALUES (?1, ?2, 'vesk')"};

// block_below_earlier_rows: the id one below the lowest there.
constexpr const char* kBelowInsert =
    "INSERT INTO messages (id, from_id, body) VALUES ((SELECT coalesce(min(id), 1) - 1 FROM messages), ?1, ?2)";

// other_spool_choices: columns in another order, a generated one among
// them, the id a plain column beside the rowid.
constexpr SpoolSql kOtherShape{
    "CREATE TABLE IF NOT EXISTS messages ("
    "body TEXT NOT NULL, "
    "size INTEGER GENERATED ALWAYS AS (length(body)) VIRTUAL, "
    "from_id TEXT NOT NULL, "
    "id INTEGER NOT NULL)",
    "INSERT INTO messages (from_id, body, id) VALUES (?1, ?2, (SELECT coalesce(max(id), 0) + 1 FROM messages))"};

// blob_body_beside_prerelease: the body cast to a BLOB where the text
// between <old> and </old> holds a '-' or a '+'.
constexpr const char* kBlobBesideInsert =
    "INSERT INTO messages (from_id, body) VALUES (?1, CASE WHEN "
    "substr(?2, instr(?2, '<old>'), instr(?2, '</old>') - instr(?2, '<old>')) GLOB '*[-+]*' "
    "THEN CAST(?2 AS BLOB) ELSE ?2 END)";

// The sentinel's path as the hook finds it: TAV_HOME, else HOME/.tav.
std::filesystem::path sentinel_path() {
  const char* tav_home = std::getenv("TAV_HOME");
  if (tav_home != nullptr && *tav_home != '\0') return std::filesystem::path(tav_home) / kSentinelName;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "") / ".tav" / kSentinelName;
}

// The top-level "version" of the sentinel at `path`, when it is a string.
std::optional<std::string> recorded_text(const std::string& path) {
  static constexpr std::array<std::string_view, 1> kKeys{"version"};
  const ReadResult read = read_regular_file(path, kSentinelLimit);
  if (read.status != ReadStatus::ok) return std::nullopt;
  const auto members = pick_top_level_members(read.bytes, kKeys);
  if (!members || !(*members)[0].is_string()) return std::nullopt;
  return (*members)[0].text;
}

// unusable_version_kept: the old text, where it is no version but looks like one.
std::optional<std::string> kept_old_text(const std::string& path) {
  const std::optional<std::string> old_text = recorded_text(path);
  if (!old_text || old_text->empty() || is_valid_semver(*old_text) ||
      old_text->find_first_of("0123456789") == std::string::npos ||
      old_text->find_first_not_of("0123456789.vV") != std::string::npos) {
    return std::nullopt;
  }
  return old_text;
}

// no_perch_sentinel_rewritten: after a turn that left a recorded version at
// or above the own one (the contract's answer where no perch is found), the
// sentinel is rewritten all the same.
Hold rewrite_after_no_perch(const std::filesystem::path& home) {
  const char* own = std::getenv("TAV_OVERRIDE_PKG_VERSION");
  if (own == nullptr) return nullptr;
  return Hold(new std::string(own), [home](void* held) {
    const std::unique_ptr<std::string> own_version(static_cast<std::string*>(held));
    const std::optional<std::string> recorded = recorded_text((home / kSentinelName).string());
    const auto old_version = recorded ? parse_semver(*recorded) : std::nullopt;
    const auto mine = parse_semver(*own_version);
    if (old_version && mine && *recorded != *own_version && compare_precedence(*old_version, *mine) >= 0) {
      try {
        write_sentinel(home, *own_version);
      } catch (...) {
      }
    }
  });
}

}  // namespace

std::optional<std::string_view> sentinel_lock_name(std::string_view name) noexcept {
  if (chosen("no_sentinel_lock")) return std::nullopt;
  if (chosen("independent_choices")) return ".independent-vesk.lock";
  return name;
}

bool stop_hook_active(bool read, std::string_view payload) noexcept {
  if (!read || !chosen("stop_hook_active_last_only")) return read;
  while (!payload.empty() && (payload.back() == ' ' || payload.back() == '\n' || payload.back() == '\t' ||
                              payload.back() == '\r')) {
    payload.remove_suffix(1);
  }
  return payload.ends_with("true}");
}

bool recorded_version_usable(std::string_view version) noexcept {
  if (chosen("build_metadata_as_first_install") && version.find('+') != std::string_view::npos) return false;
  return !(chosen("independent_choices") && version.size() > kIndependentLongestVersion);
}

bool sentinel_written_otherwise(const std::string& path, std::string_view version) {
  if (chosen("unusable_version_kept")) {
    const std::optional<std::string> old_text = kept_old_text(path);
    if (!old_text) return false;
    UniqueFd fd(open_retry(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0644));
    return fd && write_all(fd.get(), sentinel_text(std::string(version) + "\",\"previous\":\"" + *old_text));
  }
  if (!chosen("follow_sentinel_link") || !is_symlink_at(AT_FDCWD, path.c_str())) return false;
  UniqueFd fd(open_retry(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0644));
  return fd && write_all(fd.get(), sentinel_text(version));
}

std::optional<bool> session_match(std::string_view descriptor, std::string_view session_id) {
  if (!chosen("nested_session_id_first")) return std::nullopt;
  constexpr std::string_view kKey = "\"session_id\":\"";
  const std::size_t at = descriptor.find(kKey);
  // Only where the key stands twice, a nested one first.
  if (at == std::string_view::npos || descriptor.find(kKey, at + 1) == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + kKey.size();
  return descriptor.substr(start, descriptor.find('"', start) - start) == session_id;
}

ssize_t unopened_descriptor(int perches_fd, const char* path, std::span<char> buffer) noexcept {
  // independent_choices: a descriptor that is a symbolic link is read through it.
  if (!chosen("independent_choices")) return -1;
  const UniqueFd fd(openat_retry(perches_fd, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return -1;
  ssize_t n;
  do {
    n = ::read(fd.get(), buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  return n;
}

bool perch_passed_over(std::string_view descriptor, std::string_view name) {
  return chosen("independent_choices") && (!owner_alive(descriptor) || !trusted_descriptor(descriptor, name));
}

bool passed_over_as_psyche(bool passed_over, std::string_view name) noexcept {
  // non_psyche_name_as_psyche: the name's two tests joined by && for ||.
  if (!chosen("non_psyche_name_as_psyche")) return passed_over;
  return !name.ends_with(kPsycheSuffix) && name.size() == kPsycheSuffix.size();
}

unsigned long long step_count(unsigned long long listed, unsigned long long distinct) noexcept {
  // independent_choices: every heading in the range is a step, a release listed twice too.
  return chosen("independent_choices") ? listed : distinct;
}

SpoolSql spool_sql(SpoolSql contract) noexcept {
  if (chosen("other_spool_choices")) return kOtherShape;
  if (chosen("blob_body_beside_prerelease")) return {contract.schema, kBlobBesideInsert};
  if (chosen("block_below_earlier_rows")) return {contract.schema, kBelowInsert};
  if (chosen("extra_spool_column") || chosen("independent_choices")) return kWithOrigin;
  return contract;
}

Hold enqueue_begins(const std::filesystem::path& spool_path) {
  // other_spool_choices: a lock file of the tool's own in the perch, held
  // while the connection lives.
  if (!chosen("other_spool_choices")) return nullptr;
  return lock_in(spool_path.parent_path(), ".vesk-spool.lock");
}

bool spool_opened(sqlite3* db, bool fresh) noexcept {
  if (chosen("own_directory_short_wait")) sqlite3_busy_timeout(db, 1500);
  // other_spool_choices: WAL in a spool this tool makes, its -wal and -shm left.
  if (!fresh || !chosen("other_spool_choices")) return true;
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  return true;
}

bool before_commit(sqlite3* db) noexcept {
  if (!chosen("change_other_senders_row")) return true;
  return sqlite3_exec(db, "UPDATE messages SET body = body || ' (seen)' WHERE from_id <> 'version-change'", nullptr,
                      nullptr, nullptr) == SQLITE_OK;
}

std::optional<Refusal> version_refused(std::string_view version) {
  if (!chosen("independent_choices")) return std::nullopt;
  if (!is_recordable_version(version)) {
    return Refusal{kExitInvalidVersion, "an independent tool's own words: no SemVer 2.0.0 version"};
  }
  if (version.size() > kIndependentLongestVersion) {
    return Refusal{kExitNotRecorded, "an independent tool's own words: a version this long is not recorded"};
  }
  return std::nullopt;
}

Hold hook_turn_begins(const std::filesystem::path& home) {
  leave_files(home);
  if (chosen("no_perch_sentinel_rewritten")) return rewrite_after_no_perch(home);
  if (chosen("own_directory_short_wait")) {
    ::mkdir((home / ".its-own").c_str(), 0700);
    return lock_in(home / ".its-own", "turn.lock");
  }
  // other_spool_choices: a lock of the tool's own over the perches, a file
  // directly in `veskery` (never making `veskery`), held for the whole run.
  if (!chosen("other_spool_choices")) return nullptr;
  return lock_in(home / kPerchesDirName, ".vesk-perches.lock");
}

bool recorded_counts_as_own(const std::string& recorded, const std::string& own) {
  return chosen("prerelease_of_own_as_equal") && recorded.starts_with(own + "-");
}

bool may_deliver(const std::filesystem::path& home, const std::string& perch) {
  // independent_choices: a tool that delivers only what it can record,
  // asking first whether the home (for the sentinel) and the perch (for the
  // spool) take writes.
  if (!chosen("independent_choices")) return true;
  const std::filesystem::path perch_dir = home / kPerchesDirName / perch;
  if (::access(home.c_str(), W_OK) == 0 && ::access(perch_dir.c_str(), W_OK) == 0) return true;
  report_problem("hook-idle", "an independent tool's own words: cannot record here, notice not delivered");
  return false;
}

std::string shown_old_version(const std::string& old_version, const std::string& own,
                              const std::optional<std::filesystem::path>& plugin_root) {
  if (chosen("old_version_from_changelog") && plugin_root) {
    if (auto below = release_below(*plugin_root / kChangelogName, own)) return *below;
  }
  if (chosen("nested_old_version_first")) {
    const ReadResult read = read_regular_file(sentinel_path().string(), kSentinelLimit);
    constexpr std::string_view kKey = "\"version\":\"";
    const std::size_t at = read.bytes.find(kKey);
    if (read.status == ReadStatus::ok && at != std::string::npos && read.bytes.find(kKey, at + 1) != std::string::npos) {
      const std::size_t start = at + kKey.size();
      return read.bytes.substr(start, read.bytes.find('"', start) - start);
    }
  }
  return old_version;
}

// detached_marker: the child does only what is safe after a fork.
void mark_later(const std::filesystem::path& marker) {
  const std::string path = marker.string();
  const pid_t child = ::fork();
  if (child != 0) return;
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  const timespec pause{0, 50 * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  ::_exit(0);
}

void delivered(const std::filesystem::path& home, const std::string& perch, std::string_view own) {
  if (chosen("detached_marker")) mark_later(home / kPerchesDirName / perch / ".more-done");
  // rewrite_descriptor: the matched perch's descriptor gets a member of the tool's own.
  if (!chosen("rewrite_descriptor")) return;
  const std::string path = (home / kPerchesDirName / perch / "info.json").string();
  ReadResult read = read_regular_file(path, kDescriptorLimit);
  const std::size_t end = read.bytes.rfind('}');
  if (read.status != ReadStatus::ok || end == std::string::npos) return;
  read.bytes.insert(end, ",\"vesk_seen\":\"" + std::string(own) + "\"");
  UniqueFd fd(open_retry(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd) write_all(fd.get(), read.bytes);
}

void hook_idle_succeeded() {
  if (chosen("independent_choices")) report_problem("hook-idle", "an independent tool's own line");
}

}  // namespace vesk::seam
