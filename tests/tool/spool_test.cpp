/*
 * Checks the readers of a perch's spool.db: the newest version-change body, the count of such rows
 * and the list of all their bodies. Each test has a fresh home, sets up a spool there with SQL or
 * plain file calls where it needs one, then compares what the readers give. A spool that is
 * missing or cannot be read must give absent, zero or an empty list, and reading must not create
 * files.
 */
#include "tool/spool.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/file_io.h"
#include "fixtures/perch.h"
#include "suite/home_dir.h"
#include "toolkit/sqlite_handles.h"

namespace {

namespace fs = std::filesystem;

// Builds a spool the way the tool would, straight through SQLite, so the
// readers are never used to set up what they are tested on.
void make_spool(const fs::path& perch, const std::string& sql) {
  fs::create_directories(perch);
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2((perch / "spool.db").c_str(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite can hand back a handle even when opening fails, so the handle gets its owner before the
  // assertion can return.
  const toolkit::SqliteDb db(raw);
  ASSERT_EQ(opened, SQLITE_OK);
  char* error = nullptr;
  const int executed = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error);
  // SQLite allocates the message and has to free it; owning it first covers the early return
  // below. It stays null on success.
  const toolkit::SqliteText owned_error(error);
  ASSERT_EQ(executed, SQLITE_OK) << (error ? error : "");
}

// The body column has no declared type, so SQLite stores each value as inserted: a blob, a number
// and NULL stay what they are, which the tests of bodies that are not text need.
constexpr const char* kSchema =
    "CREATE TABLE messages (id INTEGER PRIMARY KEY, from_id TEXT NOT NULL, body, created_at TEXT);";

class Spool : public testing::Test {
 protected:
  fs::path perch() const { return fixtures::perch_dir(home_.path(), "test-vesk"); }
  std::optional<std::string> body() const { return tool::spool_version_change_body(home_.path(), "test-vesk"); }
  std::int64_t count() const { return tool::count_version_change_rows(home_.path(), "test-vesk"); }
  std::vector<tool::VersionChangeBody> bodies() const { return tool::version_change_bodies_at(perch()); }
  void spool(const std::string& rows) { make_spool(perch(), std::string(kSchema) + rows); }

  suite::HomeDir home_;
};

TEST_F(Spool, MissingSpoolGivesAbsentAndZeroAndCreatesNothing) {
  EXPECT_EQ(body(), std::nullopt);  // no veskery
  EXPECT_EQ(count(), 0);
  EXPECT_TRUE(fs::is_empty(home_.path()));
  fs::create_directories(home_.path() / "veskery");
  EXPECT_EQ(body(), std::nullopt);  // no perch
  EXPECT_EQ(count(), 0);
  EXPECT_TRUE(fs::is_empty(home_.path() / "veskery"));
  fixtures::make_perch(home_.path(), "test-vesk");
  EXPECT_EQ(body(), std::nullopt);  // perch without spool.db
  EXPECT_EQ(count(), 0);
  EXPECT_TRUE(bodies().empty());
  EXPECT_FALSE(fs::exists(perch() / "spool.db"));
}

TEST_F(Spool, DanglingSymlinkIsNotFollowedIntoANewFile) {
  fs::create_directories(perch());
  fs::create_symlink(home_.path() / "target.db", perch() / "spool.db");
  EXPECT_EQ(body(), std::nullopt);
  EXPECT_EQ(count(), 0);
  // The link's target must stay absent: an open that may create files would make target.db through
  // the link.
  EXPECT_FALSE(fs::exists(home_.path() / "target.db"));
}

TEST_F(Spool, UnreadableSpoolGivesAbsentAndZero) {
  fixtures::make_perch(home_.path(), "test-vesk");
  // SQLite looks at the header on first use, not on opening, so this failure reaches the readers
  // at their query.
  fixtures::write_whole_file(perch() / "spool.db", "this is not an SQLite database, just text\n");
  EXPECT_EQ(body(), std::nullopt);
  EXPECT_EQ(count(), 0);
  EXPECT_TRUE(bodies().empty());
  fs::remove(perch() / "spool.db");
  make_spool(perch(), "CREATE TABLE other (id INTEGER, from_id TEXT, body TEXT);"
                      "INSERT INTO other VALUES (1, 'version-change', 'x');");
  EXPECT_EQ(body(), std::nullopt);
  EXPECT_EQ(count(), 0);
}

TEST_F(Spool, NewestVersionChangeRowByIdWins) {
  // Ids 4, 7 and 5 match, hence the count of 3, and 7 is the highest of them. Ids 8, 9 and 10 are
  // higher, but their sender differs by case, by name and by a trailing blank.
  spool("INSERT INTO messages (id, from_id, body) VALUES"
        " (4, 'version-change', 'four'), (9, 'peer', 'newer but not ours'),"
        " (7, 'version-change', 'seven \xe2\x80\x94 newest'), (5, 'version-change', 'five'),"
        " (8, 'Version-Change', 'wrong case'), (10, 'version-change ', 'trailing space');");
  EXPECT_EQ(body(), "seven \xe2\x80\x94 newest");
  EXPECT_EQ(count(), 3);
}

TEST_F(Spool, OnlyOtherSendersGiveAbsentAndZero) {
  spool("INSERT INTO messages (id, from_id, body) VALUES (1, 'peer', 'hello');");
  EXPECT_EQ(body(), std::nullopt);
  EXPECT_EQ(count(), 0);
}

TEST_F(Spool, NewestBodyThatIsNotUtf8TextGivesAbsentButCounts) {
  // Four ways not to be UTF-8 text: NULL, a blob (though its bytes spell hi), an integer, and text
  // with an invalid byte. The valid older row must not step in for them.
  const std::string newest_bodies[] = {"NULL", "X'6869'", "42", "CAST(X'ff' AS TEXT)"};
  for (const auto& newest : newest_bodies) {
    // The schema's CREATE TABLE would fail on the table left by the round before.
    fs::remove_all(home_.path() / "veskery");
    spool("INSERT INTO messages (id, from_id, body) VALUES (1, 'version-change', 'older'),"
          " (2, 'version-change', " + newest + ");");
    EXPECT_EQ(body(), std::nullopt) << newest;
    EXPECT_EQ(count(), 2) << newest;
  }
}

// The generated case judges every row a turn added, also one the scenarios'
// newest-body reader would give as absent.
TEST_F(Spool, AllBodiesComeOldestFirstEachMarkedUtf8TextOrNot) {
  spool("INSERT INTO messages (id, from_id, body) VALUES (9, 'version-change', 'nine'), (2, 'peer', 'not ours'),"
        " (3, 'version-change', X'6869'), (5, 'version-change', NULL), (7, 'version-change', CAST(X'ff' AS TEXT)),"
        " (8, 'version-change', ''), (4, 'version-change', 42);");
  // In id order 3, 4, 5, 7, 8, 9, with the peer's row 2 left out. A blob gives its bytes and a
  // number its digits; NULL and the empty text both give an empty string, so only the flag tells
  // them apart.
  const std::vector<tool::VersionChangeBody> expected = {
      {"hi", false}, {"42", false}, {"", false}, {"\xff", false}, {"", true}, {"nine", true}};
  EXPECT_EQ(bodies(), expected);
}

TEST_F(Spool, CountsThroughAPerchDirectoryWhoseNameIsNotUtf8) {
  const fs::path odd = home_.path() / "veskery" / "orphan\xff";
  make_spool(odd, std::string(kSchema) + "INSERT INTO messages (from_id, body) VALUES ('version-change', 'b');");
  EXPECT_EQ(tool::count_version_change_rows_at(odd), 1);
  EXPECT_EQ(tool::count_version_change_rows(home_.path(), "orphan\xEF\xBF\xBD"), 0);  // the decoded name is another perch
  EXPECT_EQ(tool::count_version_change_rows_at(home_.path() / "veskery" / "absent"), 0);
}

TEST_F(Spool, EmptyTextBodyIsPresent) {
  spool("INSERT INTO messages (id, from_id, body) VALUES (1, 'version-change', '');");
  EXPECT_EQ(body(), "");
}

// A writer killed mid-transaction leaves a hot journal. Every reader of the
// spool after it sees the rows as they were before that transaction, and
// so do these: a read-only opening could not roll the journal back and
// would read nothing.
TEST_F(Spool, AHotJournalIsRolledBackToTheCommittedRows) {
  spool("INSERT INTO messages (id, from_id, body) VALUES (1, 'version-change', 'committed');");
  const fs::path db_path = perch() / "spool.db";
  const fs::path journal = perch() / "spool.db-journal";
  const fs::path copy = home_.path() / "copy";
  fs::create_directories(copy);
  {
    int opened = SQLITE_OK;
    const toolkit::SqliteDb db = toolkit::open_db(db_path, SQLITE_OPEN_READWRITE, &opened);
    ASSERT_EQ(opened, SQLITE_OK);
    // A cache of one page spills the transaction into the file, as a
    // large write does, so the journal is needed to undo it.
    std::string sql = "PRAGMA cache_size = 1; BEGIN;";
    // 500 rows of 400 hex digits come to some 200 kB, far more than one cached page.
    for (int i = 0; i < 500; ++i) {
      sql += "INSERT INTO messages (from_id, body) VALUES ('version-change', hex(randomblob(200)));";
    }
    // No COMMIT follows: the transaction is still open while both files are copied, and the
    // ROLLBACK afterwards restores the live file and ends its journal.
    ASSERT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(fs::exists(journal));
    fs::copy_file(db_path, copy / "spool.db");
    fs::copy_file(journal, copy / "spool.db-journal");
    ASSERT_EQ(sqlite3_exec(db.get(), "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // Put back only once the connection is closed, since its lock would mark the journal as in use.
  // SQLite finds the journal by its name beside the database, so both go back together.
  fs::copy_file(copy / "spool.db", db_path, fs::copy_options::overwrite_existing);
  fs::copy_file(copy / "spool.db-journal", journal);
  EXPECT_EQ(bodies(), (std::vector<tool::VersionChangeBody>{{"committed", true}}));
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(body(), "committed");
}

TEST_F(Spool, ReadingLeavesTheSpoolByteIdentical) {
  spool("INSERT INTO messages (id, from_id, body) VALUES (3, 'version-change', 'block');");
  const auto before = fixtures::read_whole_file(perch() / "spool.db");
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(body(), "block");
    EXPECT_EQ(count(), 1);
  }
  EXPECT_EQ(fixtures::read_whole_file(perch() / "spool.db"), before);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(perch())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"spool.db"});  // no journal left behind either
}

}  // namespace
