#pragma once
// A spool's tables as SQLite reads them, for the frame's snapshots: every
// row of every table, each cell as its storage class and bytes, so that a
// row kept identical in every column it had can be told. Spools are opened
// read-only, through SQLite, so that no lock this process holds on one is
// lost.

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace robustness {

// One table as SQLite reads it: its columns (as `SELECT *` gives them,
// generated ones too), and its rows, each as its cells, the rowid first
// where the table has one, in rowid order.
struct TableRows {
  std::vector<std::string> columns;
  bool rowid = false;
  std::vector<std::vector<std::string>> rows;

  bool operator==(const TableRows&) const = default;
};
// A spool's tables by name, SQLite's own (sqlite_sequence, ...) left out.
using SpoolTables = std::map<std::string, TableRows>;

// Absent when SQLite cannot read the file as a database.
std::optional<SpoolTables> spool_tables(const std::filesystem::path& spool);

// The tables as one text that is equal for equal tables.
std::string tables_text(const SpoolTables& tables);

// Every row `select_sql` gives on `db`, each as its cells: a cell is its
// storage class's digit, and for a value its size, ':' and its bytes.
// Absent when the statement cannot run to its end.
std::optional<std::vector<std::vector<std::string>>> rows_of(sqlite3* db, std::string_view select_sql);

// The names of a table's columns in their order, of the kinds `hidden`
// (a condition on pragma_table_xinfo's column of that name) selects.
std::optional<std::vector<std::string>> column_names(sqlite3* db, std::string_view table, std::string_view hidden);

// `name` as an SQL identifier, in double quotes.
std::string sql_identifier(std::string_view name);
// `text` as an SQL string literal, in single quotes.
std::string sql_literal(std::string_view text);

}  // namespace robustness
