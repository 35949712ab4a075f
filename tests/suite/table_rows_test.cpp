// Rows as trials: a table case of the test's own, run by the harness.
#include "suite/table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "suite/case_context.h"
#include "suite/registry_entry.h"
#include "tests/suite/harness_run.h"
#include "toolkit/failure.h"

namespace {

using namespace harness_test;

Log row_log;

std::vector<std::string> table_rows() { return {"one", "two fails", "three (cannot run here)", "four fails"}; }

// Runs the row it is asked for: two fail, one skips itself.
void table() {
  const std::string row(suite::current_row().value_or("<all>"));
  row_log.add(row);
  if (row.ends_with("fails")) toolkit::fail("row " + row + " broke");
  if (row.starts_with("three")) suite::skip_case("needs what this machine lacks");
}

void plain() { row_log.add("plain"); }

constexpr suite::Trial kTable[] = {
    suite::table_entry("a_table", table, {}, table_rows),
    trial("b_plain", plain),
};

using lines = std::vector<std::string>;

std::vector<std::string> listed(const Outcome& r) { return lines_of(r.out); }

TEST(TableRows, EachRowIsListedAfterItsCase) {
  const Outcome r = run(kTable, {"--list"});
  EXPECT_EQ(listed(r), (lines{"a_table", "a_table/one", "a_table/two fails",
                                                     "a_table/three (cannot run here)", "a_table/four fails",
                                                     "b_plain"}));
}

// A failing row hides no later row; each has its line, a skip says why,
// and the case's verdict is its rows': every failed row's message.
TEST(TableRows, EveryRowRunsAndTheCaseFailsWithTheFailedRows) {
  for (const char* threads : {"1", "3"}) {
    row_log.take();
    const Outcome r = run(kTable, {"--test-threads", threads});
    EXPECT_EQ(r.status, 101);
    std::vector<std::string> ran = row_log.take();
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"four fails", "one", "plain", "three (cannot run here)", "two fails"}));
    EXPECT_TRUE(contains(r.out, "\nrunning 6 tests\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\ntest a_table/one ... ok\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\ntest a_table/two fails ... FAILED\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\ntest a_table/three (cannot run here) ... ignored, needs what this machine lacks\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "\ntest a_table/four fails ... FAILED\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\ntest a_table ... FAILED\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "---- a_table stdout ----\nrow two fails broke\nrow four fails broke\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "test result: FAILED. 2 passed; 3 failed; 1 ignored;")) << r.out;
    // The case's line follows its last row's.
    EXPECT_LT(r.out.find("test a_table/four fails ..."), r.out.find("test a_table ..."));
  }
}

// A row runs alone by its whole name; a filter of the case's name selects
// its rows too, and skipping the case skips them.
TEST(TableRows, ARowIsSelectedAloneAndFollowsItsCase) {
  row_log.take();
  Outcome r = run(kTable, {"--exact", "a_table/two fails"});
  EXPECT_EQ(row_log.take(), std::vector<std::string>{"two fails"});
  EXPECT_TRUE(contains(r.out, "\nrunning 1 test\ntest a_table/two fails ... FAILED\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "test a_table ...")) << r.out;

  r = run(kTable, {"--exact", "a_table", "--list"});
  EXPECT_EQ(listed(r).size(), 5u) << r.out;
  r = run(kTable, {"one", "--list"});
  EXPECT_EQ(listed(r), (lines{"a_table/one"}));
  r = run(kTable, {"--skip", "a_table", "--exact", "--list"});
  EXPECT_EQ(listed(r), (lines{"b_plain"}));
  r = run(kTable, {"--skip", "fails", "--list"});
  EXPECT_EQ(listed(r), (lines{"a_table", "a_table/one", "a_table/three (cannot run here)",
                                                     "b_plain"}));
}

// Its own testcase in the JUnit report, the skip with its reason.
TEST(TableRows, EachRowIsATestcaseOfTheJunitReport) {
  const std::string path = ::testing::TempDir() + "table_rows_junit.xml";
  run(kTable, {"--junit", path});
  std::ifstream in(path);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(contains(xml, "<testcase name=\"a_table/one\"")) << xml;
  EXPECT_TRUE(contains(xml, "<skipped message=\"needs what this machine lacks\"/>")) << xml;
  EXPECT_TRUE(contains(xml, "tests=\"6\" failures=\"3\" errors=\"0\" skipped=\"1\"")) << xml;
}

}  // namespace
