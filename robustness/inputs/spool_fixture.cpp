#include "robustness/inputs/spool_fixture.h"

#include <sqlite3.h>

#include <algorithm>

#include "toolkit/failure.h"
#include "toolkit/sqlite_handles.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

using Db = toolkit::SqliteDb;
using Statement = toolkit::SqliteStatement;

using toolkit::open_db;
using toolkit::prepare;

[[noreturn]] void fail_sqlite(const fs::path& path, sqlite3* db) {
  toolkit::fail(path.native() + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void exec_or_fail(const fs::path& path, sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail_sqlite(path, db);
}

std::string quoted_name(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

void append_column(std::string& out, sqlite3_stmt* statement, int column) {
  const int type = sqlite3_column_type(statement, column);
  out += static_cast<char>('0' + type);
  if (type == SQLITE_NULL) return;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  out += std::to_string(size) + ':';
  if (bytes != nullptr) out.append(bytes, static_cast<std::size_t>(size));
}

}  // namespace

void run_sql(const fs::path& path, std::string_view sql) {
  int opened = SQLITE_OK;
  const Db db = open_db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &opened);
  if (opened != SQLITE_OK) fail_sqlite(path, db.get());
  exec_or_fail(path, db.get(), std::string(sql).c_str());
}

std::string sql_error(const fs::path& path, std::string_view sql) {
  int opened = SQLITE_OK;
  const Db db = open_db(path, SQLITE_OPEN_READWRITE, &opened);
  if (opened != SQLITE_OK) return db ? sqlite3_errmsg(db.get()) : "out of memory";
  if (sqlite3_exec(db.get(), std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return {};
  return sqlite3_errmsg(db.get());
}

std::optional<std::string> query_rows(const fs::path& path, std::string_view select_sql) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  int opened = SQLITE_OK;
  const Db db = open_db(path, SQLITE_OPEN_READONLY, &opened);
  if (opened != SQLITE_OK) return std::nullopt;
  const Statement statement = prepare(db.get(), select_sql);
  if (!statement) return std::nullopt;
  std::string rows;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
      append_column(rows, statement.get(), column);
    }
    rows += '\n';
  }
  if (stepped != SQLITE_DONE) return std::nullopt;
  return rows;
}

namespace {

// Every row of `select_sql`, each as its cells; absent when it cannot run.
std::optional<std::vector<std::vector<std::string>>> rows_of(sqlite3* db, const std::string& select_sql) {
  const Statement statement = prepare(db, select_sql);
  if (!statement) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
      append_column(row.emplace_back(), statement.get(), column);
    }
  }
  if (stepped != SQLITE_DONE) return std::nullopt;
  return rows;
}

// The names of a table's columns in their order, of the kinds `hidden`
// (a condition on pragma_table_xinfo's column of that name) selects.
std::optional<std::vector<std::string>> column_names(sqlite3* db, std::string_view table, std::string_view hidden) {
  const std::optional<std::vector<std::vector<std::string>>> names = rows_of(
      db, "SELECT name FROM pragma_table_xinfo(" + quoted_name(table) + ") WHERE hidden " + std::string(hidden) +
              " ORDER BY cid");
  if (!names) return std::nullopt;
  std::vector<std::string> columns;
  // A cell is its type digit, its size, ':' and its bytes.
  for (const std::vector<std::string>& cell : *names) columns.push_back(cell[0].substr(cell[0].find(':') + 1));
  return columns;
}

std::optional<TableRows> table_rows(sqlite3* db, const std::string& name) {
  TableRows table;
  // The columns `SELECT *` gives, in its order: generated ones (hidden 2
  // and 3) too, which pragma_table_info leaves out.
  std::optional<std::vector<std::string>> columns = column_names(db, name, "IN (0, 2, 3)");
  if (!columns) return std::nullopt;
  table.columns = std::move(*columns);
  auto rows = rows_of(db, "SELECT rowid, * FROM " + quoted_name(name) + " ORDER BY rowid");
  table.rowid = rows.has_value();
  if (!rows) rows = rows_of(db, "SELECT * FROM " + quoted_name(name));  // WITHOUT ROWID
  if (!rows) return std::nullopt;
  table.rows = std::move(*rows);
  if (!table.rowid) std::ranges::sort(table.rows);
  return table;
}

}  // namespace

std::vector<std::string> insertable_columns(const fs::path& spool, std::string_view table) {
  int opened = SQLITE_OK;
  const Db db = open_db(spool, SQLITE_OPEN_READONLY, &opened);
  if (opened != SQLITE_OK) return {};
  return column_names(db.get(), table, "= 0").value_or(std::vector<std::string>{});
}

std::string sql_identifier(std::string_view name) { return quoted_name(name); }

std::optional<SpoolTables> spool_tables(const fs::path& spool) {
  std::error_code ec;
  if (!fs::is_regular_file(spool, ec)) return std::nullopt;
  int opened = SQLITE_OK;
  const Db db = open_db(spool, SQLITE_OPEN_READONLY, &opened);
  if (opened != SQLITE_OK) return std::nullopt;
  const auto names = rows_of(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
  if (!names) return std::nullopt;
  SpoolTables tables;
  for (const std::vector<std::string>& cell : *names) {
    const std::string name = cell[0].substr(cell[0].find(':') + 1);
    std::optional<TableRows> rows = table_rows(db.get(), name);
    if (!rows) return std::nullopt;
    tables.emplace(name, std::move(*rows));
  }
  return tables;
}

std::string tables_text(const SpoolTables& tables) {
  std::string text;
  for (const auto& [name, table] : tables) {
    text += name + (table.rowid ? " rowid" : "") + '\n';
    for (const std::string& column : table.columns) text += column + '\t';
    text += '\n';
    for (const std::vector<std::string>& row : table.rows) {
      for (const std::string& cell : row) text += std::to_string(cell.size()) + ':' + cell;
      text += '\n';
    }
  }
  return text;
}

std::optional<std::string> other_senders_rows(const fs::path& spool) {
  return query_rows(spool, "SELECT id, from_id, body FROM messages WHERE from_id IS NOT 'version-change' ORDER BY id");
}

std::string integrity_of(const fs::path& spool) {
  // Read-write: a hot journal left by a killed writer is rolled back first,
  // as every later reader would have it.
  int opened = SQLITE_OK;
  const Db db = open_db(spool, SQLITE_OPEN_READWRITE, &opened);
  if (opened != SQLITE_OK) return std::string("cannot open: ") + sqlite3_errstr(opened);
  std::string verdict;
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
  exec_or_fail(spool, db.get(), "BEGIN IMMEDIATE");
  releaser_ = std::jthread([this, db = std::move(db), hold](std::stop_token stop) mutable {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, stop, hold, [] { return false; });
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  });
}

}  // namespace robustness
