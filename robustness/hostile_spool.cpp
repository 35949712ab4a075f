// Spools the hook cannot simply append to: not a database, a directory,
// without the table, of another program's schema, read-only, or locked by a
// writer for longer than any hook waits. The spool belongs to the session's
// instance: what is not the hook's to fix stays byte for byte as it was,
// other senders' rows survive, and a block that could not be queued leaves
// the sentinel as it was, so the next turn delivers it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/file_io.h"
#include "fixtures/fixture_values.h"
#include "robustness/cases.h"
#include "robustness/each_input.h"
#include "robustness/read_only.h"
#include "robustness/setting.h"
#include "robustness/spool_fixture.h"
#include "robustness/turn.h"
#include "suite/env_lock.h"

namespace robustness {

namespace {

namespace fs = std::filesystem;

enum class During { nothing, read_only, writer_lock };

struct HostileSpool {
  std::string label;
  void (*make)(const fs::path& spool);  // the perch exists, the spool does not yet
  bool not_ours_to_fix;                 // must stay byte for byte as it was
  During during = During::nothing;
  // Rows of a table of the other program's own that must survive, if any.
  std::string_view kept_rows_sql = {};
};

void other_senders_with_columns_of_their_own(const fs::path& spool) {
  make_spool_of_other_senders(spool);
  run_sql(spool,
          "ALTER TABLE messages ADD COLUMN to_id TEXT;"
          "ALTER TABLE messages ADD COLUMN priority INTEGER NOT NULL DEFAULT 0;"
          "UPDATE messages SET to_id = 'peer-' || id, priority = id;");
}

const std::vector<HostileSpool> kSpools = {
    {"rows of other senders", make_spool_of_other_senders, false},
    {"other senders' rows in columns of their own", other_senders_with_columns_of_their_own, false},
    {"not a database", [](const fs::path& s) { fixtures::write_whole_file(s, std::string(8192, 'g')); }, true},
    {"a text file", [](const fs::path& s) { fixtures::write_whole_file(s, "spool\n"); }, true},
    {"a directory at spool.db", [](const fs::path& s) { fixtures::create_directories(s / "kept"); }, true},
    {"a database without the messages table",
     [](const fs::path& s) {
       run_sql(s, "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT); INSERT INTO settings VALUES ('a', 'b');");
     },
     false, During::nothing, "SELECT key, value FROM settings ORDER BY key"},
    {"a messages table of another schema",
     [](const fs::path& s) {
       run_sql(s, "CREATE TABLE messages (key TEXT PRIMARY KEY, value BLOB); INSERT INTO messages VALUES ('k', x'00ff');");
     },
     true},
    {"read-only", make_spool_of_other_senders, true, During::read_only},
    {"locked by a writer for the whole turn", make_spool_of_other_senders, true, During::writer_lock},
};

}  // namespace

void spool_hostile_inputs_are_survived() {
  const suite::EnvLockGuard lock;
  each_in_mismatch("spool", kSpools, false, [](const Input& input, const Stage& stage, const HostileSpool& spool) {
    const fs::path path = self_spool(stage.home());
    spool.make(path);
    const std::optional<std::string> before = fixtures::read_whole_file(path);
    const std::optional<std::string> kept_before =
        spool.kept_rows_sql.empty() ? std::nullopt : query_rows(path, spool.kept_rows_sql);
    Turn turn;
    {
      std::optional<ReadOnly> read_only;
      std::optional<SpoolWriterLock> writer;
      if (spool.during == During::read_only) read_only.emplace(path);
      if (spool.during == During::writer_lock) writer.emplace(path);
      turn = watched_turn(input, stage, fixtures::kSessionPayload);
    }
    // A directory reads as absent, before and after, and must still be one.
    if (spool.not_ours_to_fix && (fixtures::read_whole_file(path) != before || fs::is_directory(path) == bool(before))) {
      fail_plain(input, "spool must be byte-identical; it changed");
    }
    if (kept_before) {
      const std::optional<std::string> kept_after = query_rows(path, spool.kept_rows_sql);
      expect(kept_after == kept_before, input, "rows of other senders must be byte-identical",
             kept_after ? shown(*kept_after) : std::string("the table can no longer be read"));
    }
    expect_delivered_or_sentinel_unchanged(input, stage, turn);
  });
}

}  // namespace robustness
