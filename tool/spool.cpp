#include "tool/spool.h"

#include <sqlite3.h>

#include <system_error>

#include "runner/decode.h"
#include "toolkit/sqlite_handles.h"

namespace tool {

namespace {

constexpr const char* kBodySql =
    "SELECT body FROM messages WHERE from_id = 'version-change' ORDER BY id DESC LIMIT 1";
constexpr const char* kCountSql = "SELECT COUNT(*) FROM messages WHERE from_id = 'version-change'";
constexpr int kBusyTimeoutMs = 5000;

// Members are destroyed in reverse order: the statement is finalised before
// its connection closes, which sqlite3_close requires.
struct FirstRow {
  toolkit::SqliteDb db;
  toolkit::SqliteStatement statement;
};

std::filesystem::path spool_path(const std::filesystem::path& home, std::string_view vesk_id) {
  return home / "veskery" / std::filesystem::path(vesk_id) / "spool.db";
}

// Opening with SQLITE_OPEN_CREATE would make a missing spool, so a path
// whose metadata cannot be read is never handed to SQLite.
bool metadata_readable(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status);
}

// The statement stepped onto its first row, or absent on any failure.
std::optional<FirstRow> first_row(const std::filesystem::path& spool, const char* sql) {
  if (!metadata_readable(spool)) return std::nullopt;
  FirstRow row;
  sqlite3* raw_db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int opened = sqlite3_open_v2(spool.c_str(), &raw_db, flags, nullptr);
  row.db.reset(raw_db);  // a failed open may still hand back a handle to close
  if (opened != SQLITE_OK) return std::nullopt;
  sqlite3_extended_result_codes(row.db.get(), 1);
  sqlite3_busy_timeout(row.db.get(), kBusyTimeoutMs);
  sqlite3_stmt* raw_statement = nullptr;
  const int prepared = sqlite3_prepare_v2(row.db.get(), sql, -1, &raw_statement, nullptr);
  row.statement.reset(raw_statement);
  if (prepared != SQLITE_OK || !row.statement) return std::nullopt;
  if (sqlite3_step(row.statement.get()) != SQLITE_ROW) return std::nullopt;
  return row;
}

}  // namespace

std::optional<std::string> spool_version_change_body(const std::filesystem::path& home,
                                                     std::string_view vesk_id) {
  const std::optional<FirstRow> row = first_row(spool_path(home, vesk_id), kBodySql);
  if (!row) return std::nullopt;
  sqlite3_stmt* statement = row->statement.get();
  if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(statement, 0);
  if (text == nullptr) return std::nullopt;  // only when out of memory, for a TEXT value
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
  std::string body(reinterpret_cast<const char*>(text), size);
  if (!runner::is_valid_utf8(body)) return std::nullopt;
  return body;
}

std::int64_t count_version_change_rows(const std::filesystem::path& home, std::string_view vesk_id) {
  return count_version_change_rows_at(home / "veskery" / std::filesystem::path(vesk_id));
}

std::int64_t count_version_change_rows_at(const std::filesystem::path& perch_directory) {
  const std::optional<FirstRow> row = first_row(perch_directory / "spool.db", kCountSql);
  if (!row) return 0;
  return sqlite3_column_int64(row->statement.get(), 0);
}

}  // namespace tool
