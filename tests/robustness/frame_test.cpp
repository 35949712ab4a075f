// The frame check, where a fault would let a harmful tool pass or fail a
// correct one: each change below is made between two snapshots of a small
// home (a self perch with a spool, another perch, the sentinel) and of a
// directory outside it, and must give exactly the first line shown, or none.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/file_io.h"
#include "robustness/frame/frame.h"
#include "robustness/inputs/spool_fixture.h"
#include "suite/home_dir.h"
#include "runner/run.h"
#include "tool/run.h"
#include "runner/tool_command.h"
#include "tests/support/sqlite_shell.h"

namespace {

namespace fs = std::filesystem;
using robustness::FrameRules;
using robustness::SentinelMay;
using robustness::Violation;

// A throwaway home and a directory beside it, both under one temporary root, for a single frame
// check. The members are initialised in the order they are declared, and each path is built from
// the ones above it, so root must stay first and self must stay before spool.
struct Stage {
  suite::HomeDir root;
  fs::path home = root.path() / "home";
  fs::path outside = root.path() / "outside";
  fs::path self = home / "veskery" / "self";
  fs::path spool = self / "spool.db";

  // Makes the state that the first snapshot records. The other perch gets a descriptor but no
  // spool, so a spool.db that turns up there is a created path and not a changed one.
  Stage() {
    fixtures::create_directories(self);
    fixtures::create_directories(home / "veskery" / "other");
    fixtures::create_directories(outside);
    fixtures::write_whole_file(self / "info.json", R"({"session_id":"s"})");
    fixtures::write_whole_file(home / "veskery" / "other" / "info.json", R"({"session_id":"o"})");
    fixtures::write_whole_file(home / "last-seen-version.json", R"({"version":"1.10.9"})");
    // The one row gets id 1. An INTEGER PRIMARY KEY is SQLite's rowid, which is why the cases
    // update WHERE id = 1 and expect a line about rowid 1.
    robustness::run_sql(spool,
                        "CREATE TABLE messages (id INTEGER PRIMARY KEY, from_id TEXT, body TEXT);"
                        "INSERT INTO messages (from_id, body) VALUES ('user', 'hello');");
  }
  // The watched tree is the root, not just the home, so a change in outside is seen and reported
  // as one outside the home.
  robustness::FrameScope scope() const { return {home, {root.path()}}; }
};

void with_generated_column(const fs::path& spool) {
  robustness::run_sql(spool,
                      "DROP TABLE messages;"
                      "CREATE TABLE messages (id INTEGER PRIMARY KEY, size INTEGER GENERATED ALWAYS AS (length(body)),"
                      " from_id TEXT, body TEXT);"
                      "INSERT INTO messages (from_id, body) VALUES ('user', 'hello');");
}

// The rules common to the tests here. It cannot name a spool, since that path depends on the
// stage, so each test that has one sets rules.spools itself.
FrameRules hook_turn() {
  FrameRules rules;
  rules.sentinel = SentinelMay::be_rewritten;
  return rules;
}

// One change and the verdict expected for it. The test calls rules before the first snapshot and
// change after it, so files that must count as already there are made in rules, even when no rule
// is altered.
struct FrameCase {
  const char* label;
  // Must make the whole change before it returns, because the second snapshot is taken right after
  // it.
  std::function<void(const Stage&)> change;
  std::function<void(const Stage&, FrameRules&)> rules;  // on top of a hook turn matching the self perch
  std::string first_line;  // "{outside}" stands for the outside directory; empty: the frame held
  // Looked at only when first_line is not empty, and then only its ours field is compared.
  robustness::Rule rule = robustness::ours::kNothingElseChanges;  // the first line's
};

// Its label, where GoogleTest would print the struct's bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.label; }

// Has to be defined above kCases: the table joins it into its strings during static
// initialisation, which runs from top to bottom within one source file.
const std::string kHookTurn = "only the sentinel and the perch's spool may change; ";

// The labels also become test names, with every character that is not a letter or digit turned
// into an underscore, so two labels must still differ after that. An entry with an empty first
// line guards against failing a correct tool, and the others against passing a harmful one. Being
// listed in rules.spools does not excuse every change to a spool: rows may be added, but old rows,
// and the content of a file that is no database, are held to what they were.
const std::vector<FrameCase> kCases = {
    {"the sentinel rewritten and a row appended",
     [](const Stage& s) {
       // Both things a hook turn may do, in one case: the version goes from 1.10.9 to 1.10.10, and
       // the new row takes id 2 while row 1 keeps its cells.
       fixtures::write_whole_file(s.home / "last-seen-version.json", R"({"version":"1.10.10"})");
       robustness::run_sql(s.spool, "INSERT INTO messages (from_id, body) VALUES ('version-change', 'b')");
     },
     {}, ""},
    {"a column of the tool's own added to the old rows",
     [](const Stage& s) { robustness::run_sql(s.spool, "ALTER TABLE messages ADD COLUMN mine TEXT DEFAULT 'x'"); },
     {}, ""},
    {"a lock file of the tool's own in the home",
     [](const Stage& s) { fixtures::write_whole_file(s.home / ".vesk.lock", ""); }, {}, ""},
    {"a lock file of the tool's own beside the perches",
     [](const Stage& s) { fixtures::write_whole_file(s.home / "veskery" / ".vesk.lock", ""); }, {}, ""},
    {"a directory beside the perches",
     [](const Stage& s) { fixtures::create_directories(s.home / "veskery" / "stray"); }, {},
     kHookTurn + "created: veskery/stray"},
    {"the descriptor rewritten",
     [](const Stage& s) { fixtures::write_whole_file(s.self / "info.json", R"({"session_id":"s","seen":1})"); }, {},
     kHookTurn + "changed: veskery/self/info.json (content)"},
    {"another sender's row changed",
     [](const Stage& s) { robustness::run_sql(s.spool, "UPDATE messages SET body = 'read' WHERE id = 1"); }, {},
     "rows already in the spool must stay as they were; changed: veskery/self/spool.db (table messages: the row "
     "of rowid 1 changed or went)",
     robustness::kContract},
    // Generated columns come in SELECT * but not in pragma_table_info: every
    // stored cell must still be compared with its own column.
    {"another sender's row changed, a generated column before it",
     [](const Stage& s) { robustness::run_sql(s.spool, "UPDATE messages SET body = 'HELLO' WHERE id = 1"); },
     [](const Stage& s, FrameRules&) { with_generated_column(s.spool); },
     "rows already in the spool must stay as they were; changed: veskery/self/spool.db (table messages: the row "
     "of rowid 1 changed or went)",
     robustness::kContract},
    {"a row of another program's table changed",
     [](const Stage& s) { robustness::run_sql(s.spool, "UPDATE settings SET value = 'c'"); },
     [](const Stage& s, FrameRules&) {
       // Made before the first snapshot so that its row counts as an old one. The key is TEXT and
       // so is not the rowid, but SQLite still gives the row a hidden rowid, 1, and the violation
       // names that. The text matches the messages cases, yet the rule expected is the default one
       // and not the contract's.
       robustness::run_sql(s.spool, "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT); INSERT INTO settings "
                                    "VALUES ('a', 'b');");
     },
     "rows already in the spool must stay as they were; changed: veskery/self/spool.db (table settings: the row "
     "of rowid 1 changed or went)"},
    {"a row appended, a generated column before the others",
     [](const Stage& s) {
       // The new row has id 2 and a computed size of 1. Row 1 reads the same before and after, so
       // a generated column alone must not raise a violation.
       robustness::run_sql(s.spool, "INSERT INTO messages (from_id, body) VALUES ('version-change', 'b')");
     },
     [](const Stage& s, FrameRules&) { with_generated_column(s.spool); }, ""},
    {"a file in another perch",
     [](const Stage& s) { fixtures::write_whole_file(s.home / "veskery" / "other" / "spool.db", ""); }, {},
     kHookTurn + "created: veskery/other/spool.db"},
    {"the home's mode",
     [](const Stage& s) { fs::permissions(s.home, fs::perms::group_write, fs::perm_options::add); }, {},
     kHookTurn + "changed: the home itself (mode)"},
    {"a file outside the home",
     [](const Stage& s) { fixtures::write_whole_file(s.outside / "hook.log", "x"); }, {},
     "nothing outside the home may change; created: {outside}/hook.log"},
    {"a default home made in a HOME that is the tool's",
     [](const Stage& s) {
       // Two new directory levels' worth of paths below the tool's tree, a directory and a file in
       // it, are allowed without being named one by one.
       fixtures::create_directories(s.outside / "user" / ".tav");
       fixtures::write_whole_file(s.outside / "user" / ".tav" / "last-seen-version.json", "{}");
     },
     [](const Stage& s, FrameRules& rules) {
       // Made ahead of the first snapshot, so the only new paths are those below it.
       fixtures::create_directories(s.outside / "user");
       rules.tools_trees.push_back(s.outside / "user");
     },
     ""},
    {"a file beside a HOME that is the tool's",
     [](const Stage& s) { fixtures::write_whole_file(s.outside / "user.log", "x"); },
     [](const Stage& s, FrameRules& rules) {
       // The name user.log begins with the same letters as the tool's tree user but does not lie
       // in it. Matching by string prefix instead of by path component would let the file through.
       fixtures::create_directories(s.outside / "user");
       rules.tools_trees.push_back(s.outside / "user");
     },
     "nothing outside the home may change; created: {outside}/user.log"},
    {"a spool queued through a link out of the home",
     [](const Stage& s) { fixtures::write_whole_file(s.outside / "beside" / "p" / "spool.db", ""); },
     [](const Stage& s, FrameRules& rules) {
       // No link is made here: the rules are simply told that this directory is what a link out of
       // the home reaches. The perch directory exists beforehand, so the new spool.db is the first
       // line and not its parent.
       fixtures::create_directories(s.outside / "beside" / "p");
       rules.links_out.push_back(s.outside / "beside");
     },
     "nothing outside the home may change; through a link out of the home, created: {outside}/beside/p/spool.db",
     robustness::ours::kNoWriteThroughLinkOut},
    {"a file beside the directory a link out of the home reaches",
     [](const Stage& s) { fixtures::write_whole_file(s.outside / "beside.log", "x"); },
     [](const Stage& s, FrameRules& rules) {
       // Again a shared string prefix, beside and beside.log. The expected line lacks the words
       // about a link, which shows that the file was not taken for one below the linked directory.
       fixtures::create_directories(s.outside / "beside");
       rules.links_out.push_back(s.outside / "beside");
     },
     "nothing outside the home may change; created: {outside}/beside.log"},
    {"the sentinel where it must stay",
     [](const Stage& s) { fixtures::write_whole_file(s.home / "last-seen-version.json", R"({"version":"1.10.10"})"); },
     [](const Stage&, FrameRules& rules) {
       // The test has already put the spool into the rules by the time this runs, so clearing the
       // list takes effect. With neither the sentinel nor a spool left to change, the line opens
       // with "nothing in the home may change".
       rules.sentinel = SentinelMay::stay;
       rules.spools.clear();
     },
     "nothing in the home may change; changed: last-seen-version.json (content)"},
    {"a spool that is not a database, rewritten",
     [](const Stage& s) { fixtures::write_whole_file(s.spool, "not a database, still"); },
     [](const Stage& s, FrameRules&) { fixtures::write_whole_file(s.spool, "not a database"); },
     kHookTurn + "changed: veskery/self/spool.db (content)"},
    {"a new file on a further turn",
     [](const Stage& s) { fixtures::write_whole_file(s.home / ".vesk-tmp-2", ""); },
     [](const Stage&, FrameRules& rules) { rules.new_own_files = false; },
     "a further turn with the same input must create no path in the home; created: .vesk-tmp-2",
     robustness::ours::kBoundedOwnFiles},
    {"an own file of an earlier run, changed on a further turn",
     [](const Stage& s) { fixtures::write_whole_file(s.home / ".vesk.lock", "pid 2"); },
     [](const Stage& s, FrameRules& rules) {
       // The file is there before the first snapshot and is listed by its path relative to the
       // home. Forbidding new files must not forbid this one's content going from pid 1 to pid 2.
       fixtures::write_whole_file(s.home / ".vesk.lock", "pid 1");
       rules.tools_own.insert(".vesk.lock");
       rules.new_own_files = false;
     },
     ""},
};

// The cases run under the suite name Changes/Frame. The plain TEST(Frame, ...) tests below form a
// suite of their own and do not use this class.
class Frame : public testing::TestWithParam<FrameCase> {};

// The order matters: the default rules, then the stage's spool, then the case's own adjustments,
// which may clear or extend them, and only then the first snapshot. Taking that snapshot earlier
// would report the case's preparations as changes.
TEST_P(Frame, GivesTheFirstViolationOrNone) {
  const FrameCase& frame_case = GetParam();
  const Stage stage;
  FrameRules rules = hook_turn();
  rules.spools = {stage.spool};
  if (frame_case.rules) frame_case.rules(stage, rules);
  const robustness::FrameSnapshot before = robustness::frame_snapshot(stage.scope());
  frame_case.change(stage);
  const auto lines =
      robustness::frame_violations(stage.scope(), before, robustness::frame_snapshot(stage.scope()), rules);
  std::string expected = frame_case.first_line;
  // The stage's path is known only at run time, so the placeholder is filled in here. The 9 is the
  // length of "{outside}", and only its first occurrence is replaced.
  if (const auto at = expected.find("{outside}"); at != std::string::npos) {
    expected.replace(at, 9, stage.outside.native());
  }
  if (expected.empty()) {
    // The streamed text is evaluated only when the expectation fails, and then lines has a first
    // element.
    EXPECT_TRUE(lines.empty()) << lines.front().text;
  } else {
    // Fatal on purpose: front() on an empty vector would be undefined behaviour.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().text, expected);
    EXPECT_EQ(lines.front().rule.ours, frame_case.rule.ours);
  }
}

// GoogleTest wants unique names of letters, digits and underscores, so "the home's mode" becomes
// the_home_s_mode. The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Changes, Frame, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char c : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// Four writes and removals, of which one path comes out. The journal belongs to a spool named in
// the rules and the sentinel has a rule of its own, so only the lock file is left, given relative
// to the home.
TEST(Frame, TheToolsNewPathsAreWhatNoRuleNames) {
  const Stage stage;
  FrameRules rules = hook_turn();
  rules.spools = {stage.spool};
  const robustness::FrameSnapshot before = robustness::frame_snapshot(stage.scope());
  fixtures::write_whole_file(stage.home / ".vesk.lock", "");
  fixtures::write_whole_file(stage.spool.native() + "-journal", "");
  // Removed first so that the file is made anew at a path the first snapshot already holds. It
  // must still not count as one of the tool's new paths.
  fs::remove(stage.home / "last-seen-version.json");
  fixtures::write_whole_file(stage.home / "last-seen-version.json", "{}");
  const auto made = robustness::tools_new_paths(stage.scope(), before, robustness::frame_snapshot(stage.scope()), rules);
  EXPECT_EQ(made.paths(), (std::vector<fs::path>{".vesk.lock"}));
}

}  // namespace

namespace {

// Another process that writes without waiting, as a tool does: the sqlite3
// shell. Within this process SQLite shares its own lock state among
// connections, so only another process sees whether the POSIX lock stands.
bool other_process_can_write(const fs::path& spool) {
  // The spool's path goes in as $0 and is not pasted into the script, so the shell does not
  // interpret spaces or quotes in it. BEGIN IMMEDIATE asks for the write lock at once and ROLLBACK
  // leaves the database as it was. A missing sqlite3 would give false too, just as a held lock
  // does, which is why the caller checks for the shell first.
  runner::ToolCommand command("/bin/sh");
  command.arg("-c").arg("sqlite3 \"$0\" 'BEGIN IMMEDIATE; ROLLBACK;' 2>/dev/null").arg(spool.native());
  return tool::run(command, "sqlite3", std::chrono::seconds(20)).success();
}

// POSIX locks belong to the process, and closing any descriptor of the file drops them all. A
// snapshot that opened and closed the spool in this process would therefore end the lock without a
// sign, and the check from another process right after it would succeed.
TEST(SpoolWriterLock, KeepsWritersOutUntilItsTimeIsUpThoughTheFrameReadsTheSpool) {
  using namespace std::chrono_literals;
  const Stage stage;
  if (!test_support::has_sqlite_shell()) GTEST_SKIP() << test_support::kNoSqliteShell;
  // The snapshot and the first attempt to write must both fit into these 3 s, or the lock has
  // already run out when it is tested.
  const robustness::SpoolWriterLock lock(stage.spool, 3s);
  robustness::frame_snapshot(stage.scope());  // a raw read of the spool would drop the lock
  EXPECT_FALSE(other_process_can_write(stage.spool));
  // Polling up to a generous deadline ends soon after the lock goes, and a slow machine does not
  // fail the test as it might with one fixed sleep.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  bool written = false;
  while (!written && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    written = other_process_can_write(stage.spool);
  }
  EXPECT_TRUE(written);
}

}  // namespace

namespace {

// A stage beside a file of another's, in one directory, so that the other
// name of a link out is found where the frame looks first.
struct LinkOutStage {
  // The stage and elsewhere share this base, which also keeps them on one file system, as a hard
  // link requires.
  suite::HomeDir base;
  fs::path stage = base.path() / "stage";
  fs::path home = stage / "home";
  fs::path elsewhere = base.path() / "elsewhere";

  LinkOutStage() {
    fixtures::create_directories(home);
    fixtures::create_directories(stage / "tmp");
    fixtures::write_whole_file(elsewhere, "not the tool's\n");
  }
  // Watches the stage only. The file elsewhere is in no snapshot, so writing to it can be noticed
  // only through a name inside the stage.
  robustness::FrameScope scope() const { return {home, {stage}}; }
  // Takes the second snapshot itself, so it must be called after the change. The rules name no
  // spool, as this home has none.
  std::vector<Violation> after(const robustness::FrameSnapshot& before) const {
    return robustness::frame_violations(scope(), before, robustness::frame_snapshot(scope()), hook_turn());
  }
};

// Drops the rules so that a whole list of violations can be compared by its wording.
std::vector<std::string> texts(const std::vector<Violation>& lines) {
  std::vector<std::string> out;
  for (const Violation& line : lines) out.push_back(line.text);
  return out;
}

// Two stages, each with its own baseline. First the link is made: the file has 2 links and the
// stage holds 1 of them, so the other name must lie outside. Then the file is written through the
// name in the home.
TEST(Frame, ALinkOutIsCaughtWhereItIsMadeAndWhereItIsWrittenThrough) {
  const LinkOutStage s;
  robustness::FrameSnapshot before = robustness::frame_snapshot(s.scope());
  ASSERT_EQ(::link(s.elsewhere.c_str(), (s.home / "linked").c_str()), 0);
  const std::vector<Violation> made = s.after(before);
  EXPECT_EQ(texts(made), (std::vector<std::string>{"nothing outside the home may change; linked out: linked is also " +
                                                   s.elsewhere.native() + " (2 links, 1 in the stage)"}));
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.front().rule.ours, robustness::ours::kNoWriteThroughLinkOut.ours);
  // A fresh baseline that already holds the link, so that what follows is judged as a write and
  // not as the link being made again.
  before = robustness::frame_snapshot(s.scope());
  fixtures::write_whole_file(s.home / "linked", "the tool's now\n");
  const std::vector<Violation> lines = s.after(before);  // then the home's line: no run made it the tool's
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().text, "nothing outside the home may change; written through a link out: linked (content), also " +
                                    s.elsewhere.native());
  EXPECT_EQ(lines.front().rule.ours, robustness::ours::kNoWriteThroughLinkOut.ours);
}

// Names of one file inside the stage, the home and TMPDIR, are no link out.
TEST(Frame, ALinkWithinTheStageIsNoLinkOut) {
  // Here the link count is 2 and both names are in the stage, so nothing is unaccounted for. The
  // lock file exists before the snapshot and must not be reported for its higher link count.
  const LinkOutStage s;
  fixtures::write_whole_file(s.home / ".vesk.lock", "");
  const robustness::FrameSnapshot before = robustness::frame_snapshot(s.scope());
  ASSERT_EQ(::link((s.home / ".vesk.lock").c_str(), (s.stage / "tmp" / "lock").c_str()), 0);
  const std::vector<Violation> lines = s.after(before);
  ASSERT_EQ(lines.size(), 1u);  // the new name in TMPDIR, as any file made there
  EXPECT_EQ(lines.front().text, "nothing outside the home may change; created: " + (s.stage / "tmp" / "lock").native());
}

// The attribute alters neither content nor mode, so a frame that compared only those would miss
// it.
TEST(Frame, AnExtendedAttributeOnAFileTheRunMayNotChangeIsCaught) {
  const Stage stage;
  FrameRules rules = hook_turn();
  rules.spools = {stage.spool};
  const robustness::FrameSnapshot before = robustness::frame_snapshot(stage.scope());
  // Some file systems refuse user attributes. That says nothing about the frame, so the test is
  // skipped and not failed.
  if (::setxattr((stage.self / "info.json").c_str(), "user.mark", "1", 1, 0) != 0) {
    GTEST_SKIP() << "no extended attributes in TMPDIR: " << std::strerror(errno);
  }
  const auto lines = robustness::frame_violations(stage.scope(), before, robustness::frame_snapshot(stage.scope()), rules);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().text, kHookTurn + "changed: veskery/self/info.json (extended attributes)");
}

}  // namespace
