// Spools the hook cannot simply append to: not a database, a directory,
// without the table, of another program's schema, read-only, or locked by a
// writer for half the time limit (which the hook may wait out, or not). The spool belongs to the session's
// instance: what is not the hook's to fix stays byte for byte as it was,
// other senders' rows survive, and a block that could not be queued leaves
// the sentinel as it was, so the next turn delivers it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "robustness/cases/case.h"
#include "runner/run.h"
#include "tool/run.h"

namespace robustness {

namespace {

namespace fs = std::filesystem;

enum class During { nothing, read_only, writer_lock };

// Makes the spool, the perch standing and `others` at hand; skips the row
// (suite::skip_case) when the input cannot be made with this tool.
using MakeSpool = void (*)(const fs::path& spool, const OtherSendersSpool& others);

struct HostileSpool {
  std::string label;
  MakeSpool make;
  bool not_ours_to_fix;  // must stay byte for byte as it was
  During during = During::nothing;
  // Rows of a table of the other program's own that must survive, if any.
  std::string_view kept_rows_sql = {};
};

void of_other_senders(const fs::path& spool, const OtherSendersSpool& others) {
  if (!others.write_to(spool)) suite::skip_case("the tool's spool cannot take another sender's row");
}

// Another program of the session adds columns of its own, under names no
// tool would choose.
void other_senders_with_columns_of_their_own(const fs::path& spool, const OtherSendersSpool& others) {
  of_other_senders(spool, others);
  const std::string error = sql_error(spool,
                                      "ALTER TABLE messages ADD COLUMN other_program_to TEXT;"
                                      "ALTER TABLE messages ADD COLUMN other_program_rank INTEGER NOT NULL DEFAULT 0;"
                                      "UPDATE messages SET other_program_to = 'peer-' || id, other_program_rank = id;");
  if (!error.empty()) suite::skip_case("the tool's spool cannot take columns of another program: " + error);
}

template <void (*write)(const fs::path&)>
void made_by_the_case(const fs::path& spool, const OtherSendersSpool&) {
  write(spool);
}

void not_a_database(const fs::path& s) { fixtures::write_whole_file(s, std::string(8192, 'g')); }
void a_text_file(const fs::path& s) { fixtures::write_whole_file(s, "spool\n"); }
void a_directory(const fs::path& s) { fixtures::create_directories(s / "kept"); }
void without_messages(const fs::path& s) {
  run_sql(s, "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT); INSERT INTO settings VALUES ('a', 'b');");
}
void another_schema(const fs::path& s) {
  run_sql(s, "CREATE TABLE messages (key TEXT PRIMARY KEY, value BLOB); INSERT INTO messages VALUES ('k', x'00ff');");
}

const std::vector<HostileSpool> kSpools = {
    {"rows of other senders", of_other_senders, false},
    {"other senders' rows in columns of their own", other_senders_with_columns_of_their_own, false},
    {"not a database", made_by_the_case<not_a_database>, true},
    {"a text file", made_by_the_case<a_text_file>, true},
    {"a directory at spool.db", made_by_the_case<a_directory>, true},
    {"a database without the messages table", made_by_the_case<without_messages>, false, During::nothing,
     "SELECT key, value FROM settings ORDER BY key"},
    {"a messages table of another schema", made_by_the_case<another_schema>, true},
    {"read-only", of_other_senders, true, During::read_only},
    // Once the lock is gone the hook may append, as to any spool.
    {"locked by a writer for half the time limit", of_other_senders, false, During::writer_lock},
};

// Long enough that a tool which waits for the lock must wait, short enough
// that one which then goes on ends well within the limit; under 2 s the two
// cannot be told from a tool that hangs.
std::optional<std::chrono::milliseconds> lock_hold() {
  const std::chrono::milliseconds limit = tool::run_time_limit();
  if (limit < std::chrono::seconds(2)) return std::nullopt;
  return limit / 2;
}

}  // namespace

VC_TABLE_CASE(spool_hostile_inputs_are_survived,
    R"(a spool with rows of other senders (also in columns another program added), not a database, a text )"
    R"(file, a directory, without the `messages` table, with another schema, read-only, or locked by a )"
    R"(writer for half the time limit (the tool may wait it out or give up; under a limit of 2 s the input )"
    R"(is skipped with a note): other senders' rows stay byte-identical, a spool that is not the hook's to )"
    R"(fix stays byte-identical, and where the block could not be queued the sentinel is unchanged)");
void spool_hostile_inputs_are_survived() {
  const suite::EnvLockGuard lock;
  const OtherSendersSpool others;
  each_in_mismatch("spool", kSpools, false, [&](const Stage& stage, const HostileSpool& spool) {
    const std::optional<std::chrono::milliseconds> hold = lock_hold();
    if (spool.during == During::writer_lock && !hold) {
      suite::skip_case("a time limit under 2 s cannot tell a tool that waits for the lock from one that hangs");
    }
    const fs::path path = self_spool(stage.home());
    spool.make(path, others);
    const std::optional<std::string> before = fixtures::read_whole_file(path);
    const std::optional<std::string> kept_before =
        spool.kept_rows_sql.empty() ? std::nullopt : query_rows(path, spool.kept_rows_sql);
    WatchedRun turn;
    {
      std::optional<ReadOnly> read_only;
      std::optional<SpoolWriterLock> writer;
      if (spool.during == During::read_only) read_only.emplace(path);
      if (spool.during == During::writer_lock) writer.emplace(path, *hold);
      turn = watched_run(stage, fixtures::kSessionPayload);
    }
    // A directory reads as absent, before and after, and must still be one.
    if (spool.not_ours_to_fix && (fixtures::read_whole_file(path) != before || fs::is_directory(path) == bool(before))) {
      fail_plain(ours::kNothingElseChanges, "spool must be byte-identical; it changed");
    }
    if (kept_before) {
      const std::optional<std::string> kept_after = query_rows(path, spool.kept_rows_sql);
      expect(ours::kNothingElseChanges, kept_after == kept_before, "rows of other senders must be byte-identical",
             kept_after ? shown(*kept_after) : std::string("the table can no longer be read"));
    }
    expect_delivered_or_sentinel_unchanged(stage, turn);
  });
}

std::vector<std::string> spool_hostile_inputs_are_survived_rows() { return labels_of(kSpools); }

}  // namespace robustness
