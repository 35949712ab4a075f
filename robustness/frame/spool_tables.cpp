/*
 * Turns the tables of an SQLite file into strings that can be compared cell by cell, and renders
 * them as one text. spool_tables opens the file and lists its tables, then table_rows fetches the
 * columns and rows of each. All these queries go through rows_of, which encodes cells with
 * append_column. A query that fails makes the whole result absent, so no partial set of tables is
 * returned.
 */
#include "robustness/frame/spool_tables.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "toolkit/sqlite_handles.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

// The type is read before the blob call, which may convert the value. Integer 7 becomes "11:7",
// text ab "32:ab", and NULL just "5".
void append_column(std::string& out, sqlite3_stmt* statement, int column) {
  const int type = sqlite3_column_type(statement, column);
  out += static_cast<char>('0' + type);
  if (type == SQLITE_NULL) return;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  // Asked after the blob call, so the size is that of the bytes just fetched.
  const int size = sqlite3_column_bytes(statement, column);
  out += std::to_string(size) + ':';
  // A zero-length blob comes back as a null pointer; its cell ends at the colon, "40:".
  if (bytes != nullptr) out.append(bytes, static_cast<std::size_t>(size));
}

// `text` between two `quote`s, each of them within it doubled.
std::string sql_quoted(std::string_view text, char quote) {
  std::string quoted(1, quote);
  for (const char c : text) quoted += c == quote ? std::string(2, quote) : std::string(1, c);
  return quoted + quote;
}

}  // namespace

std::string sql_identifier(std::string_view name) { return sql_quoted(name, '"'); }

std::string sql_literal(std::string_view text) { return sql_quoted(text, '\''); }

std::optional<std::vector<std::vector<std::string>>> rows_of(sqlite3* db, std::string_view select_sql) {
  const toolkit::SqliteStatement statement = toolkit::prepare(db, select_sql);
  if (!statement) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int column = 0; column < sqlite3_column_count(statement.get()); ++column) {
      append_column(row.emplace_back(), statement.get(), column);
    }
  }
  // The loop also ends on an error or a busy database; the rows gathered so far are then dropped.
  if (stepped != SQLITE_DONE) return std::nullopt;
  return rows;
}

// `hidden` goes into the SQL as it stands, so it must be an operator with its operand. An unknown
// table gives an empty list, not an absent one.
std::optional<std::vector<std::string>> column_names(sqlite3* db, std::string_view table, std::string_view hidden) {
  const std::optional<std::vector<std::vector<std::string>>> names = rows_of(
      db, "SELECT name FROM pragma_table_xinfo(" + sql_identifier(table) + ") WHERE hidden " + std::string(hidden) +
              " ORDER BY cid");
  if (!names) return std::nullopt;
  std::vector<std::string> columns;
  // A cell is its type digit, its size, ':' and its bytes.
  for (const std::vector<std::string>& cell : *names) columns.push_back(cell[0].substr(cell[0].find(':') + 1));
  return columns;
}

namespace {

std::optional<TableRows> table_rows(sqlite3* db, const std::string& name) {
  TableRows table;
  // The columns `SELECT *` gives, in its order: generated ones (hidden 2
  // and 3) too, which pragma_table_info leaves out.
  std::optional<std::vector<std::string>> columns = column_names(db, name, "IN (0, 2, 3)");
  if (!columns) return std::nullopt;
  table.columns = std::move(*columns);
  auto rows = rows_of(db, "SELECT rowid, * FROM " + sql_identifier(name) + " ORDER BY rowid");
  table.rowid = rows.has_value();
  if (!rows) rows = rows_of(db, "SELECT * FROM " + sql_identifier(name));  // WITHOUT ROWID
  if (!rows) return std::nullopt;
  table.rows = std::move(*rows);
  // With no rowid to order by, sorting the encoded cells makes the order independent of how SQLite
  // returned them.
  if (!table.rowid) std::ranges::sort(table.rows);
  return table;
}

}  // namespace

std::optional<SpoolTables> spool_tables(const fs::path& spool) {
  std::error_code ec;
  if (!fs::is_regular_file(spool, ec)) return std::nullopt;
  int opened = SQLITE_OK;
  const toolkit::SqliteDb db = toolkit::open_db(spool, SQLITE_OPEN_READONLY, &opened);
  if (opened != SQLITE_OK) return std::nullopt;
  // The underscore is a LIKE wildcard; unescaped, it would also leave out a table named sqliteX.
  const auto names = rows_of(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
  if (!names) return std::nullopt;
  SpoolTables tables;
  for (const std::vector<std::string>& cell : *names) {
    // Cuts at the first colon only, so "33:a:b" gives the name a:b.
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
      // The size prefix, as in "5:32:ab", keeps tabs, newlines or colons inside a cell from
      // passing for a boundary.
      for (const std::string& cell : row) text += std::to_string(cell.size()) + ':' + cell;
      text += '\n';
    }
  }
  return text;
}

}  // namespace robustness
