#include "tool/spool.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

#include "runner/decode.h"
#include "toolkit/sqlite_handles.h"

namespace tool {

namespace {

constexpr const char* kBodySql =
    "SELECT body FROM messages WHERE from_id = 'version-change' ORDER BY id DESC LIMIT 1";
constexpr const char* kCountSql = "SELECT COUNT(*) FROM messages WHERE from_id = 'version-change'";
constexpr const char* kBodiesSql = "SELECT body FROM messages WHERE from_id = 'version-change' ORDER BY id";

// Members are destroyed in reverse order: the statement is finalised before
// its connection closes, which sqlite3_close requires.
struct Query {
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

// The statement prepared on the spool, not yet stepped, or absent on any
// failure.
std::optional<Query> prepared(const std::filesystem::path& spool, const char* sql) {
  if (!metadata_readable(spool)) return std::nullopt;
  Query query;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int opened = SQLITE_OK;
  query.db = toolkit::open_db(spool, flags, &opened);
  if (opened != SQLITE_OK) return std::nullopt;
  sqlite3_extended_result_codes(query.db.get(), 1);
  query.statement = toolkit::prepare(query.db.get(), sql);
  if (!query.statement) return std::nullopt;
  return query;
}

// The statement stepped onto its first row, or absent on any failure.
std::optional<Query> first_row(const std::filesystem::path& spool, const char* sql) {
  std::optional<Query> query = prepared(spool, sql);
  if (!query || sqlite3_step(query->statement.get()) != SQLITE_ROW) return std::nullopt;
  return query;
}

// The first column of the current row as a body. The pointer is null for a
// NULL or an empty value.
VersionChangeBody body_of(sqlite3_stmt* statement) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
  VersionChangeBody body{bytes == nullptr ? std::string() : std::string(bytes, size), false};
  body.text = sqlite3_column_type(statement, 0) == SQLITE_TEXT && runner::is_valid_utf8(body.bytes);
  return body;
}

}  // namespace

std::optional<std::string> spool_version_change_body(const std::filesystem::path& home,
                                                     std::string_view vesk_id) {
  const std::optional<Query> row = first_row(spool_path(home, vesk_id), kBodySql);
  if (!row) return std::nullopt;
  VersionChangeBody body = body_of(row->statement.get());
  if (!body.text) return std::nullopt;
  return std::move(body.bytes);
}

std::int64_t count_version_change_rows(const std::filesystem::path& home, std::string_view vesk_id) {
  return count_version_change_rows_at(home / "veskery" / std::filesystem::path(vesk_id));
}

std::int64_t count_version_change_rows_at(const std::filesystem::path& perch_directory) {
  const std::optional<Query> row = first_row(perch_directory / "spool.db", kCountSql);
  if (!row) return 0;
  return sqlite3_column_int64(row->statement.get(), 0);
}

std::vector<VersionChangeBody> version_change_bodies_at(const std::filesystem::path& perch_directory) {
  const std::optional<Query> query = prepared(perch_directory / "spool.db", kBodiesSql);
  if (!query) return {};
  sqlite3_stmt* statement = query->statement.get();
  std::vector<VersionChangeBody> bodies;
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) bodies.push_back(body_of(statement));
  if (stepped != SQLITE_DONE) return {};
  return bodies;
}

}  // namespace tool
