#include "vesk/spool.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "vesk/seams.h"

namespace vesk {

namespace {

struct ConnectionCloser {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* st) const noexcept { sqlite3_finalize(st); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS messages ("
    "id INTEGER PRIMARY KEY, "
    "from_id TEXT NOT NULL, "
    "body TEXT NOT NULL, "
    "created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))";
constexpr const char* kInsert = "INSERT INTO messages (from_id, body) VALUES (?1, ?2)";

// ?1 the sender, ?2... the marks; only the count of marks shapes the text.
std::string queued_query(std::size_t marks) {
  std::string sql = "SELECT EXISTS (SELECT 1 FROM messages WHERE from_id = ?1";
  for (std::size_t i = 0; i < marks; ++i) sql += " AND instr(body, ?" + std::to_string(i + 2) + ") > 0";
  return sql + ")";
}

[[noreturn]] void fail(sqlite3* db, const std::filesystem::path& path, const char* step) {
  throw std::runtime_error("cannot queue into " + path.string() + " (" + step + "): " +
                           (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Rolls back unless committed, so a failed enqueue leaves no transaction open.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {}
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void committed() noexcept { db_ = nullptr; }

 private:
  sqlite3* db_;
};

// Removes a spool this run created but could not fill (a file-size limit,
// a full disk): an empty file is no one's database yet, so nothing is lost,
// and none is left behind. Declared before the connection, so it runs after
// the close.
class CreatedSpoolGuard {
 public:
  explicit CreatedSpoolGuard(const std::filesystem::path& path)
      : path_(path), created_(!is_file(path_.c_str()).has_value()) {}
  CreatedSpoolGuard(const CreatedSpoolGuard&) = delete;
  CreatedSpoolGuard& operator=(const CreatedSpoolGuard&) = delete;
  ~CreatedSpoolGuard() {
    if (!created_ || kept_) return;
    const std::string journal = path_.string() + "-journal";
    for (const char* file : {path_.c_str(), journal.c_str()}) {
      if (is_file(file) == 0) ::unlink(file);
    }
  }
  void keep() noexcept { kept_ = true; }
  bool is_new() const noexcept { return created_; }

 private:
  // The size of a regular file; absent for anything else or nothing.
  static std::optional<off_t> is_file(const char* path) noexcept {
    struct stat st {};
    if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st.st_size;
  }

  std::filesystem::path path_;
  bool created_;
  bool kept_ = false;
};

void exec(sqlite3* db, const char* sql, const std::filesystem::path& path, const char* step) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, path, step);
}

void bind_text(sqlite3* db, sqlite3_stmt* st, int index, std::string_view text,
               const std::filesystem::path& path) {
  if (sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    fail(db, path, "bind");
  }
}

Statement prepare(sqlite3* db, const std::string& sql, const std::filesystem::path& path) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) fail(db, path, "prepare");
  return Statement(raw);
}

bool already_queued(sqlite3* db, std::string_view from_id, std::span<const std::string> marks,
                    const std::filesystem::path& path) {
  const Statement query = prepare(db, queued_query(marks.size()), path);
  bind_text(db, query.get(), 1, from_id, path);
  for (std::size_t i = 0; i < marks.size(); ++i) bind_text(db, query.get(), static_cast<int>(i + 2), marks[i], path);
  if (sqlite3_step(query.get()) != SQLITE_ROW) fail(db, path, "look up");
  return sqlite3_column_int(query.get(), 0) != 0;
}

}  // namespace

bool enqueue_message_once(const std::filesystem::path& spool_path, std::string_view from_id, std::string_view body,
                          std::span<const std::string> marks) {
  [[maybe_unused]] const seam::Hold held = seam::enqueue_begins(spool_path);
  CreatedSpoolGuard created(spool_path);
  const bool fresh = created.is_new();
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE;
  const int rc = sqlite3_open_v2(spool_path.c_str(), &raw, flags, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) fail(db.get(), spool_path, "open");
  // SQLite's default synchronous setting stays, costly as its syncs are on
  // the mismatch path: the spool belongs to the session's instance, which
  // relies on a committed row being on disk, and a block comes once per
  // version change. Durability first.
  sqlite3_busy_timeout(db.get(), kSpoolBusyTimeoutMs);

  if (!seam::spool_opened(db.get(), fresh)) fail(db.get(), spool_path, "open");
  const seam::SpoolSql sql = seam::spool_sql({kSchema, kInsert});
  exec(db.get(), "BEGIN IMMEDIATE", spool_path, "begin");
  Transaction transaction(db.get());
  exec(db.get(), sql.schema, spool_path, "schema");
  if (already_queued(db.get(), from_id, marks, spool_path)) return false;  // rolled back: nothing written
  {
    const Statement insert = prepare(db.get(), sql.insert, spool_path);
    bind_text(db.get(), insert.get(), 1, from_id, spool_path);
    bind_text(db.get(), insert.get(), 2, body, spool_path);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) fail(db.get(), spool_path, "insert");
  }
  if (!seam::before_commit(db.get())) fail(db.get(), spool_path, "commit");
  exec(db.get(), "COMMIT", spool_path, "commit");
  transaction.committed();
  created.keep();
  return true;
}

}  // namespace vesk
