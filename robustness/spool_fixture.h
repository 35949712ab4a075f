#pragma once
// Spools as another program of the session leaves them, and what the
// robustness cases read back from them. Writers end the case with SQLite's
// message; readers fold every problem into absent, and the case judges that.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace robustness {

// Runs `sql` on the database at `path`, creating it when missing.
void run_sql(const std::filesystem::path& path, std::string_view sql);

// The table the tool's contract names, with rows of three other senders.
void make_spool_of_other_senders(const std::filesystem::path& spool);

// Every row `select_sql` gives, each column as its type and bytes, in one
// text that is equal for equal rows; absent when the query cannot run.
// Opens read-only and never creates the file.
std::optional<std::string> query_rows(const std::filesystem::path& path, std::string_view select_sql);

// The rows of every sender but `version-change`, in id order.
std::optional<std::string> other_senders_rows(const std::filesystem::path& spool);

// One table as SQLite reads it: its columns, and its rows, each as its
// cells (type and bytes, as query_rows shows a column), the rowid first
// where the table has one, in rowid order.
struct TableRows {
  std::vector<std::string> columns;
  bool rowid = false;
  std::vector<std::vector<std::string>> rows;

  bool operator==(const TableRows&) const = default;
};
// A spool's tables by name, SQLite's own (sqlite_sequence, ...) left out.
using SpoolTables = std::map<std::string, TableRows>;

// Absent when SQLite cannot read the file as a database. Opens read-only,
// through SQLite, so that no lock this process holds on the spool is lost.
std::optional<SpoolTables> spool_tables(const std::filesystem::path& spool);

// The tables as one text that is equal for equal tables.
std::string tables_text(const SpoolTables& tables);

// "ok", or what `PRAGMA integrity_check` (or the opening) said instead.
std::string integrity_of(const std::filesystem::path& spool);

// Version-change rows in the spools of every perch directory of the home.
std::int64_t version_change_rows_in_all_perches(const std::filesystem::path& home);

// A writer in the middle of a long write transaction for its whole life:
// it holds the spool's write lock (readers still read), as an instance
// busy writing does, so no other writer gets in.
class SpoolWriterLock {
 public:
  explicit SpoolWriterLock(const std::filesystem::path& spool);
  ~SpoolWriterLock();
  SpoolWriterLock(const SpoolWriterLock&) = delete;
  SpoolWriterLock& operator=(const SpoolWriterLock&) = delete;

 private:
  ::sqlite3* db_ = nullptr;
};

}  // namespace robustness
