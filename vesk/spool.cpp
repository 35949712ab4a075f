#include "vesk/spool.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "vesk/fault_switch.h"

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
// The benign variants extra_spool_column and independent_choices: one more
// column of the tool's own, NOT NULL without a default, filled on every insert.
constexpr const char* kSchemaWithOrigin =
    "CREATE TABLE IF NOT EXISTS messages ("
    "id INTEGER PRIMARY KEY, "
    "from_id TEXT NOT NULL, "
    "body TEXT NOT NULL, "
    "origin TEXT NOT NULL, "
    "created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))";
constexpr const char* kInsertWithOrigin = "INSERT INTO messages (from_id, body, origin) VALUES (?1, ?2, 'vesk')";

// The benign variant other_spool_choices: a spool of another shape (its
// columns in another order, a generated one among them, the id a plain
// column beside the rowid), in WAL journal mode when this tool makes it,
// with its -wal and -shm files left beside it, and a lock file of its own in
// the perch around the enqueue.
constexpr const char* kOtherShapeSchema =
    "CREATE TABLE IF NOT EXISTS messages ("
    "body TEXT NOT NULL, "
    "size INTEGER GENERATED ALWAYS AS (length(body)) VIRTUAL, "
    "from_id TEXT NOT NULL, "
    "id INTEGER NOT NULL)";
constexpr const char* kOtherShapeInsert =
    "INSERT INTO messages (from_id, body, id) VALUES (?1, ?2, (SELECT coalesce(max(id), 0) + 1 FROM messages))";

bool other_choices() noexcept {
  if constexpr (kFaultSwitch) return fault_chosen("other_spool_choices");
  return false;
}

bool with_origin() noexcept {
  if constexpr (kFaultSwitch) return fault_chosen("extra_spool_column") || fault_chosen("independent_choices");
  return false;
}

const char* schema_sql() noexcept {
  if (other_choices()) return kOtherShapeSchema;
  return with_origin() ? kSchemaWithOrigin : kSchema;
}

const char* insert_sql() noexcept {
  if (other_choices()) return kOtherShapeInsert;
  return with_origin() ? kInsertWithOrigin : kInsert;
}

// other_spool_choices: a lock file of the tool's own in the perch, opened
// through no link, held while the connection lives.
class PerchLock {
 public:
  explicit PerchLock(const std::filesystem::path& perch) {
    const int dir = ::open(perch.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    fd_ = ::openat(dir, ".vesk-spool.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dir);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  PerchLock(const PerchLock&) = delete;
  PerchLock& operator=(const PerchLock&) = delete;
  ~PerchLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
};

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
  std::optional<PerchLock> perch_lock;
  if (other_choices()) perch_lock.emplace(spool_path.parent_path());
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

  if (other_choices() && fresh) {
    exec(db.get(), "PRAGMA journal_mode=WAL", spool_path, "journal mode");
    int persist = 1;
    sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  }
  exec(db.get(), "BEGIN IMMEDIATE", spool_path, "begin");
  Transaction transaction(db.get());
  exec(db.get(), schema_sql(), spool_path, "schema");
  if (already_queued(db.get(), from_id, marks, spool_path)) return false;  // rolled back: nothing written
  {
    const Statement insert = prepare(db.get(), insert_sql(), spool_path);
    bind_text(db.get(), insert.get(), 1, from_id, spool_path);
    bind_text(db.get(), insert.get(), 2, body, spool_path);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) fail(db.get(), spool_path, "insert");
  }
  if constexpr (kFaultSwitch) {
    if (fault_chosen("change_other_senders_row")) {
      exec(db.get(), "UPDATE messages SET body = body || ' (seen)' WHERE from_id <> 'version-change'", spool_path,
           "fault");
    }
  }
  exec(db.get(), "COMMIT", spool_path, "commit");
  transaction.committed();
  created.keep();
  return true;
}

}  // namespace vesk
