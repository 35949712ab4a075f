#pragma once
// Spools as another program of the session leaves them, and what the
// robustness cases read back from them. Writers end the case with SQLite's
// message; readers fold every problem into absent, and the case judges that.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace robustness {

// Runs `sql` on the database at `path`, creating it when missing.
void run_sql(const std::filesystem::path& path, std::string_view sql);

// Runs `sql` as run_sql does; SQLite's message when it fails, else empty.
std::string sql_error(const std::filesystem::path& path, std::string_view sql);

// Every row `select_sql` gives, each column as its type and bytes (as
// rows_of gives a cell, frame/spool_tables.h), in one text that is equal
// for equal rows; absent when the query cannot run. Opens read-only and
// never creates the file.
std::optional<std::string> query_rows(const std::filesystem::path& path, std::string_view select_sql);

// The rows of every sender but `version-change`, in id order.
std::optional<std::string> other_senders_rows(const std::filesystem::path& spool);

// The columns of `table` that an INSERT can be given values for, in their
// order (generated columns left out); empty when it cannot be read.
std::vector<std::string> insertable_columns(const std::filesystem::path& spool, std::string_view table);

// "ok", or what `PRAGMA integrity_check` (or the opening) said instead.
std::string integrity_of(const std::filesystem::path& spool);

// A writer in the middle of a long write transaction: it holds the spool's
// write lock (readers still read), as an instance busy writing does, so no
// other writer gets in, until `hold` has passed or the object goes.
class SpoolWriterLock {
 public:
  SpoolWriterLock(const std::filesystem::path& spool, std::chrono::milliseconds hold);

 private:
  std::mutex mutex_;
  std::condition_variable_any stopped_;
  std::jthread releaser_;  // last: stopped and joined first
};

}  // namespace robustness
