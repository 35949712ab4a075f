/*
 * Runs SQL on spool databases and reads back what they hold. Each function opens a connection of
 * its own, in the narrowest mode that serves it, and needs no state from an earlier call.
 * SpoolWriterLock differs: it hands its connection, with a transaction open, to a thread that
 * rolls it back later.
 */
#include "robustness/inputs/spool_fixture.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

#include "robustness/frame/spool_tables.h"
#include "toolkit/failure.h"
#include "toolkit/sqlite_handles.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

using Db = toolkit::SqliteDb;

using toolkit::open_db;

[[noreturn]] void fail_sqlite(const fs::path& path, sqlite3* db) {
  // A null handle has no message to ask for; SQLite leaves it null when it cannot allocate the
  // connection.
  toolkit::fail(path.native() + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void exec_or_fail(const fs::path& path, sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail_sqlite(path, db);
}

}  // namespace

void run_sql(const fs::path& path, std::string_view sql) {
  int opened = SQLITE_OK;
  const Db db = open_db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &opened);
  if (opened != SQLITE_OK) fail_sqlite(path, db.get());
  // sqlite3_exec needs a terminating NUL, which a string_view does not promise, hence the copy
  // into a string.
  exec_or_fail(path, db.get(), std::string(sql).c_str());
}

std::string sql_error(const fs::path& path, std::string_view sql) {
  int opened = SQLITE_OK;
  // Opened without SQLITE_OPEN_CREATE, so a missing file is reported as an error and not turned
  // into an empty database.
  const Db db = open_db(path, SQLITE_OPEN_READWRITE, &opened);
  if (opened != SQLITE_OK) return db ? sqlite3_errmsg(db.get()) : "out of memory";
  // Execution stops at the first statement that fails, so a COMMIT at the end of `sql` is not
  // reached after an error.
  if (sqlite3_exec(db.get(), std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return {};
  return sqlite3_errmsg(db.get());
}

std::optional<std::string> query_rows(const fs::path& path, std::string_view select_sql) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  int opened = SQLITE_OK;
  const Db db = open_db(path, SQLITE_OPEN_READONLY, &opened);
  if (opened != SQLITE_OK) return std::nullopt;
  const std::optional<std::vector<std::vector<std::string>>> rows = rows_of(db.get(), select_sql);
  if (!rows) return std::nullopt;
  // When the query ran but gave no rows the text stays empty, which a caller can tell from the
  // absent value of a failed read.
  std::string text;
  for (const std::vector<std::string>& row : *rows) {
    for (const std::string& cell : row) text += cell;
    text += '\n';
  }
  return text;
}

std::vector<std::string> insertable_columns(const fs::path& spool, std::string_view table) {
  int opened = SQLITE_OK;
  const Db db = open_db(spool, SQLITE_OPEN_READONLY, &opened);
  if (opened != SQLITE_OK) return {};
  return column_names(db.get(), table, "= 0").value_or(std::vector<std::string>{});
}

std::optional<std::string> other_senders_rows(const fs::path& spool) {
  // IS NOT also keeps rows whose from_id is NULL; with <> the comparison would give NULL and such
  // rows would drop out unseen.
  return query_rows(spool, "SELECT id, from_id, body FROM messages WHERE from_id IS NOT 'version-change' ORDER BY id");
}

std::string integrity_of(const fs::path& spool) {
  // Read-write: a hot journal left by a killed writer is rolled back first,
  // as every later reader would have it.
  int opened = SQLITE_OK;
  const Db db = open_db(spool, SQLITE_OPEN_READWRITE, &opened);
  // The text comes from the error code and not from the handle, which may be null after a failed
  // open.
  if (opened != SQLITE_OK) return std::string("cannot open: ") + sqlite3_errstr(opened);
  std::string verdict;
  // Called once per result row. Values are joined with "; ", so the rows "a" and "b" give "a; b",
  // while a single "ok" stays exactly "ok". A nonzero return would abort the query.
  const auto collect = [](void* out, int columns, char** values, char**) {
    auto& text = *static_cast<std::string*>(out);
    for (int i = 0; i < columns; ++i) text += (text.empty() ? "" : "; ") + std::string(values[i] ? values[i] : "NULL");
    return 0;
  };
  if (sqlite3_exec(db.get(), "PRAGMA integrity_check", collect, &verdict, nullptr) != SQLITE_OK) {
    return std::string("integrity_check failed: ") + sqlite3_errmsg(db.get());
  }
  return verdict;
}

SpoolWriterLock::SpoolWriterLock(const fs::path& spool, std::chrono::milliseconds hold) {
  int opened = SQLITE_OK;
  Db db = open_db(spool, SQLITE_OPEN_READWRITE, &opened);
  if (opened != SQLITE_OK) fail_sqlite(spool, db.get());
  // Takes the write lock at once, on the caller's thread, so it is already held when the
  // constructor returns.
  exec_or_fail(spool, db.get(), "BEGIN IMMEDIATE");
  releaser_ = std::jthread([this, db = std::move(db), hold](std::stop_token stop) mutable {
    std::unique_lock lock(mutex_);
    // The predicate is never true, so a spurious wake-up goes back to waiting. The wait ends when
    // `hold` has passed or when the jthread's destructor requests a stop, whichever comes first.
    stopped_.wait_for(lock, stop, hold, [] { return false; });
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  });
}

}  // namespace robustness
