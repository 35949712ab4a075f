/*
 * Lays out a home once, in the constructor, and then offers small steps that put its sentinel and
 * the session's spool into a known state before a run. The steps change files on disk and not the
 * object, so they are const and can be repeated for run after run; sync goes last, since it
 * commits what the others wrote. An empty self_perch_ marks a home without perches, for which the
 * spool steps do nothing and the row counts are 0. validate ties these together: set-up, a look at
 * the home, one run, a second look, and the path's own check of the two.
 */
#include "bench/bench_home.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "bench/hook_paths.h"
#include "bench/perch_farm.h"
#include "fixtures/changelog.h"
#include "fixtures/file_io.h"
#include "fixtures/perch.h"
#include "fixtures/sentinel.h"
#include "runner/run.h"
#include "tool/run.h"
#include "tool/spool.h"
#include "toolkit/sqlite_handles.h"
#include "toolkit/unique_fd.h"
#include "toolkit/write_all.h"
#include "tool/commands.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// A file that is not there counts as removed: fs::remove then returns false and leaves ec clear,
// so only a real failure throws. The set-ups depend on this, because a spool often has no journal
// files beside it.
void remove_if_present(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) throw std::system_error(ec, "remove " + file.native());
}

// A listening instance's spool: the table, and one message from another
// sender that is still waiting. Made once as a file, then kept as bytes.
std::string existing_spool_image(const fs::path& scratch) {
  // The row's created_at is filled in when the image is made, so every restored copy carries the
  // same time.
  static constexpr const char* kSql =
      "CREATE TABLE messages (id INTEGER PRIMARY KEY, from_id TEXT NOT NULL, body TEXT NOT NULL, "
      "created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));"
      "INSERT INTO messages (from_id, body) VALUES ('peer', 'a message still waiting');";
  {
    // The inner block closes the connection before the file is read back, so the bytes are those
    // of a finished database.
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(scratch.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand back a handle even when opening fails; it holds the error text and still has
    // to be closed. So db takes it before rc is tested, and a null handle means there was no
    // memory for one.
    const toolkit::SqliteDb db(raw);
    if (rc != SQLITE_OK || sqlite3_exec(db.get(), kSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot make the existing spool " + scratch.native() + ": " +
                               (db ? sqlite3_errmsg(db.get()) : "out of memory"));
    }
  }
  std::optional<std::string> bytes = fixtures::read_whole_file(scratch);
  if (!bytes) throw std::runtime_error("cannot read the existing spool " + scratch.native());
  remove_if_present(scratch);
  return *bytes;
}

// The whole file replaced in place and synced, so that the timed run finds
// it on disk as a spool that has been there a while.
void write_synced(const fs::path& file, std::string_view bytes) {
  const toolkit::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd) throw std::system_error(errno, std::generic_category(), "open " + file.native());
  // write_all only reaches the page cache; without the fsync the timed run's own sync could have
  // to pay for these bytes.
  if (!toolkit::write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
    throw std::system_error(errno, std::generic_category(), "write " + file.native());
  }
}

// The directory is opened only to name its file system: syncfs flushes everything unwritten there,
// not just this directory's files.
void sync_file_system(const fs::path& directory) {
  const toolkit::UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd || ::syncfs(fd.get()) != 0) throw std::system_error(errno, std::generic_category(), "syncfs " + directory.native());
}

}  // namespace

BenchHome::BenchHome(std::size_t perches) : perches_(perches) {
  fixtures::write_changelog(path());
  // Leaves self_perch_ empty, which the methods below test, and self_last_ at its initial true.
  if (perches_ == 0) return;
  PerchFarm farm = make_perch_farm(path(), perches_);
  self_perch_ = farm.self_perch;
  self_last_ = farm.last_in_directory_order;
  existing_spool_ = existing_spool_image(path() / "existing-spool.db");
}

runner::ToolCommand BenchHome::hook_idle() const {
  runner::ToolCommand command = tool::hook_idle_command(path(), kOwnVersion);
  command.payload(kPayload);
  return command;
}

runner::ToolCommand BenchHome::hook_idle_as(const fs::path& program) const {
  const runner::ToolCommand like = hook_idle();
  return like.with_program(program, like.args());
}

// The suffix is appended to the file name itself: "-wal" gives spool.db-wal, and an empty one the
// database.
fs::path BenchHome::self_spool(std::string_view suffix) const {
  return fixtures::perch_dir(path(), self_perch_) / ("spool.db" + std::string(suffix));
}

void BenchHome::write_sentinel(std::string_view version) const { fixtures::write_sentinel(path(), version); }

void BenchHome::remove_sentinel() const { remove_if_present(path() / fixtures::kSentinelName); }

void BenchHome::remove_spool() const {
  if (self_perch_.empty()) return;
  for (std::string_view suffix : {"-journal", "-wal", "-shm", ""}) remove_if_present(self_spool(suffix));
}

void BenchHome::restore_existing_spool() const {
  if (self_perch_.empty()) return;
  // SQLite ties journal files to a database by name alone. One left from an earlier run could be
  // applied to the bytes written next and change them, so they go first.
  for (std::string_view suffix : {"-journal", "-wal", "-shm"}) remove_if_present(self_spool(suffix));
  write_synced(self_spool(""), existing_spool_);
}

void BenchHome::sync() const { sync_file_system(path()); }

// The order matters: both readings of the starting state come after the set-up, which rewrites the
// sentinel and the spool, and before the run.
std::string BenchHome::validate(const HookPath& hook_path, const runner::ToolCommand& command) const {
  hook_path.set_up(*this);
  PathOutcome outcome;
  outcome.sentinel_before = fixtures::read_sentinel(path());
  const std::int64_t rows_before = self_perch_.empty() ? 0 : tool::count_version_change_rows(path(), self_perch_);
  runner::ToolOutput output = tool::run(command, command.program().filename().string() + " hook-idle subprocess");
  // A failed or noisy run returns here, so the path's check may assume a quiet success and look
  // only at what was left on disk.
  if (!output.success()) return "hook-idle ended with " + output.status_text() + ": " + output.stderr_text();
  if (!output.stdout_quiet()) return "hook-idle printed: " + output.stdout_text();
  outcome.sentinel_after = fixtures::read_sentinel(path());
  // A difference, so rows that were already counted before the run cancel out: 1 before and 2
  // after gives 1, the same as 0 and 1.
  outcome.rows = (self_perch_.empty() ? 0 : tool::count_version_change_rows(path(), self_perch_)) - rows_before;
  return hook_path.check(outcome);
}

}  // namespace bench
