#pragma once
// Owners of SQLite's handles. sqlite3_close_v2, so that a connection closed
// while a statement is still open is closed once that statement goes,
// rather than left open.

#include <sqlite3.h>

#include <memory>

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

}  // namespace toolkit
