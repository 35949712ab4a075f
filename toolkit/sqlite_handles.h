#pragma once
// Owners of SQLite's handles, and the one way to open a database and
// prepare a statement into them. sqlite3_close_v2, so that a connection
// closed while a statement is still open is closed once that statement
// goes, rather than left open.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string_view>

namespace toolkit {

struct CloseDb {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
struct FreeSqliteText {
  void operator()(char* text) const noexcept { sqlite3_free(text); }
};

using SqliteDb = std::unique_ptr<sqlite3, CloseDb>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
using SqliteText = std::unique_ptr<char, FreeSqliteText>;

// How long a connection waits out another's lock before SQLITE_BUSY.
inline constexpr int kSqliteBusyTimeoutMs = 5000;

// The database at `path` opened with `flags`, SQLite's result in
// `*result`. A failed open may still hand back a handle, for its message;
// it is closed with the owner. A handle waits out locks for
// kSqliteBusyTimeoutMs.
inline SqliteDb open_db(const std::filesystem::path& path, int flags, int* result) {
  sqlite3* raw = nullptr;
  *result = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  SqliteDb db(raw);
  if (db) sqlite3_busy_timeout(db.get(), kSqliteBusyTimeoutMs);
  return db;
}

// The statement, or null where it cannot be prepared; a failed prepare's
// statement, where it left one, is finalised.
inline SqliteStatement prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  SqliteStatement statement(raw);
  if (prepared != SQLITE_OK) statement.reset();
  return statement;
}

}  // namespace toolkit
