// Other senders' rows are copies of the tool's own row, so that a spool of
// any shape the tool chooses takes them. Each tool below is a small script
// whose spool has another shape than ours; each must end with the three
// other senders' rows beside nothing of the tool's.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/file_io.h"
#include "robustness/inputs/other_senders.h"
#include "robustness/inputs/spool_fixture.h"
#include "suite/env_lock.h"
#include "suite/home_dir.h"
#include "toolkit/env_guard.h"
#include "tests/support/sqlite_shell.h"

namespace {

namespace fs = std::filesystem;

// Delivers into the self perch's spool, made with SPOOL_SCHEMA, and records
// the version, as a tool of that spool shape would.
constexpr std::string_view kTool = R"(#!/bin/sh
cat > /dev/null
sqlite3 "$TAV_HOME/veskery/test-vesk/spool.db" "$SPOOL_SCHEMA
  INSERT INTO messages (from_id, body) VALUES ('version-change', 'the block');" &&
  printf '{"version":"%s"}' "$TAV_OVERRIDE_PKG_VERSION" > "$TAV_HOME/last-seen-version.json"
)";

struct Shape {
  const char* label;
  const char* schema;
};

// Its label, where GoogleTest would print the struct's bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.label; }

const std::vector<Shape> kShapes = {
    {"a generated column among the others",
     "CREATE TABLE messages (id INTEGER PRIMARY KEY, size INTEGER GENERATED ALWAYS AS (length(body)),"
     " from_id TEXT NOT NULL, body TEXT NOT NULL);"},
    {"a stored generated column last",
     "CREATE TABLE messages (id INTEGER PRIMARY KEY, from_id TEXT NOT NULL, body TEXT NOT NULL,"
     " shout TEXT GENERATED ALWAYS AS (upper(body)) STORED);"},
    {"its columns in another order",
     "CREATE TABLE messages (body TEXT NOT NULL, from_id TEXT NOT NULL, id INTEGER PRIMARY KEY);"},
    {"no rowid",
     "CREATE TABLE messages (id INTEGER PRIMARY KEY DEFAULT 1, from_id TEXT NOT NULL, body TEXT NOT NULL)"
     " WITHOUT ROWID;"},
};

class OtherSenders : public testing::TestWithParam<Shape> {};

TEST_P(OtherSenders, AreCopiesOfTheToolsOwnRowWhateverItsShape) {
  if (!test_support::has_sqlite_shell()) GTEST_SKIP() << test_support::kNoSqliteShell;
  const suite::HomeDir dir;
  const fs::path tool = dir.path() / "tool.sh";
  fixtures::write_whole_file(tool, std::string(kTool));
  fs::permissions(tool, fs::perms::owner_all);
  const toolkit::EnvGuard exe("VESK_EXE", tool.native());
  const toolkit::EnvGuard schema("SPOOL_SCHEMA", GetParam().schema);
  const suite::EnvLockGuard lock;

  const robustness::OtherSendersSpool others;
  EXPECT_EQ(others.why_not(), "");
  const fs::path spool = dir.path() / "spool.db";
  ASSERT_TRUE(others.write_to(spool));
  EXPECT_EQ(robustness::query_rows(spool, "SELECT from_id FROM messages ORDER BY id"),
            "34:user\n312:init-signoff\n36:peer-7\n");
}

INSTANTIATE_TEST_SUITE_P(Shapes, OtherSenders, testing::ValuesIn(kShapes), [](const auto& info) {
  std::string name;
  for (const char c : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace

namespace {

// The generated homes' spools: the tool's own blocks, each made by our vesk
// in a twin home, beside other senders' rows, in the order asked, with ids
// 1, 2, ...; a tool that delivers no block gives none.
TEST(ToolShapedSpools, HoldTheRowsAskedInTheirOrder) {
  const suite::HomeDir dir;
  const suite::EnvLockGuard lock;
  robustness::ToolShapedSpools spools;
  const fs::path spool = dir.path() / "spool.db";
  ASSERT_TRUE(spools.write(spool, {"peer-7 1.10.9 1.10.10", "version-change 1.10.8 1.10.9", "user"}));
  EXPECT_EQ(robustness::query_rows(spool, "SELECT id, from_id, (instr(body, '<old>1.10.9</old>') > 0) + "
                                          "2 * (instr(body, '<old>1.10.8</old>') > 0), body = 'hello from the user' "
                                          "FROM messages ORDER BY id"),
            "11:136:peer-711:111:0\n11:2314:version-change11:211:0\n11:334:user11:011:1\n");
}

TEST(ToolShapedSpools, NoneWhereTheToolDeliversNoBlock) {
  const suite::HomeDir dir;
  const fs::path tool = dir.path() / "tool.sh";
  fixtures::write_whole_file(tool, "#!/bin/sh\ncat > /dev/null\n");
  fs::permissions(tool, fs::perms::owner_all);
  const toolkit::EnvGuard exe("VESK_EXE", tool.native());
  const suite::EnvLockGuard lock;
  robustness::ToolShapedSpools spools;
  EXPECT_FALSE(spools.write(dir.path() / "spool.db", {"user"}));
  EXPECT_FALSE(fs::exists(dir.path() / "spool.db"));
}

}  // namespace
