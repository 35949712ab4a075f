#include "bench/bench_home.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <system_error>

#include "bench/perch_farm.h"
#include "fixtures/changelog.h"
#include "fixtures/perch.h"
#include "fixtures/sentinel.h"
#include "tool/run.h"
#include "tool/spool.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

void remove_if_present(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) throw std::system_error(ec, "remove " + file.native());
}

// Takes the version-change rows out of a spool, as the listening instance
// that shows the block would: vesk queues a transition's block only once, so
// with the last run's row still there a mismatch would only rewrite the
// sentinel.
void consume_version_change_rows(const fs::path& spool) {
  if (!fs::exists(spool)) return;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(spool.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> db(raw, &sqlite3_close_v2);
  if (rc != SQLITE_OK ||
      sqlite3_exec(db.get(), "DELETE FROM messages WHERE from_id = 'version-change'", nullptr, nullptr, nullptr) !=
          SQLITE_OK) {
    throw std::runtime_error("cannot empty " + spool.native() + ": " + (db ? sqlite3_errmsg(db.get()) : "no memory"));
  }
}

std::string own_version_entry() { return "\"version\":\"" + std::string(kOwnVersion) + "\""; }

bool contains(const std::optional<std::string>& text, std::string_view piece) {
  return text && text->find(piece) != std::string::npos;
}

}  // namespace

std::string_view path_name(HookPath path) {
  switch (path) {
    case HookPath::quiet:
      return "quiet (equal sentinel)";
    case HookPath::first_install:
      return "first install (no sentinel)";
    case HookPath::mismatch:
      return "mismatch (queues a block)";
    case HookPath::mismatch_warm:
      return "mismatch, spool already there";
  }
  return "?";
}

BenchHome::BenchHome(std::size_t perches) : perches_(perches) {
  fixtures::write_changelog(path());
  if (perches_ == 0) return;
  PerchFarm farm = make_perch_farm(path(), perches_);
  self_perch_ = farm.self_perch;
  self_last_ = farm.last_in_directory_order;
}

tool::ToolCommand BenchHome::hook_idle() const {
  tool::ToolCommand command = tool::hook_idle_command(path(), kOwnVersion);
  command.payload(kPayload);
  return command;
}

fs::path BenchHome::self_spool(std::string_view suffix) const {
  return fixtures::perch_dir(path(), self_perch_) / ("spool.db" + std::string(suffix));
}

void BenchHome::prepare(HookPath hook_path) const {
  switch (hook_path) {
    case HookPath::quiet:
      fixtures::write_sentinel(path(), kOwnVersion);
      break;
    case HookPath::first_install:
      remove_if_present(path() / fixtures::kSentinelName);
      break;
    case HookPath::mismatch:
    case HookPath::mismatch_warm:
      fixtures::write_sentinel(path(), kOldVersion);
      break;
  }
  if (self_perch_.empty()) return;
  if (hook_path == HookPath::mismatch_warm) return consume_version_change_rows(self_spool(""));
  for (std::string_view suffix : {"", "-journal", "-wal", "-shm"}) remove_if_present(self_spool(suffix));
}

std::string BenchHome::validate(HookPath hook_path) const {
  prepare(hook_path);
  std::optional<std::string> before = fixtures::read_sentinel(path());
  std::int64_t rows_before = self_perch_.empty() ? 0 : tool::count_version_change_rows(path(), self_perch_);
  tool::ToolOutput output = tool::run(hook_idle(), "vesk hook-idle subprocess");
  if (!output.success()) return "hook-idle ended with " + output.status_text() + ": " + output.stderr_text();
  if (!output.stdout_quiet()) return "hook-idle printed: " + output.stdout_text();
  std::optional<std::string> after = fixtures::read_sentinel(path());
  std::int64_t rows =
      (self_perch_.empty() ? 0 : tool::count_version_change_rows(path(), self_perch_)) - rows_before;
  switch (hook_path) {
    case HookPath::quiet:
      if (after != before) return "the equal sentinel changed";
      if (rows != 0) return "the quiet path queued a row";
      break;
    case HookPath::first_install:
      if (!contains(after, own_version_entry())) return "the first install did not write the sentinel";
      if (rows != 0) return "the first install queued a row";
      break;
    case HookPath::mismatch:
    case HookPath::mismatch_warm:
      if (!contains(after, own_version_entry())) return "the mismatch did not rewrite the sentinel";
      if (rows != 1) return "the mismatch queued " + std::to_string(rows) + " rows, not 1";
      break;
  }
  return "";
}

}  // namespace bench
