// The scan that registers each case where it is defined: what it reads
// from a mark, the order it registers in, and the build error each wrong
// mark gives.
#include "suite/case_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/failure_of.h"

namespace {

namespace scan = suite::case_scan;
using scan::Kind;
using scan::MarkedCase;

// Gives the message of the MarkError the action throws, or "no failure" if it throws none.
std::string error_of(auto&& action) { return test_support::failure_of<scan::MarkError>(action); }

TEST(CaseScan, ReadsEachMarkWithItsKindDefinitionLineAndSummaryAsWritten) {
  const std::string text =
      "#include \"suite/case_marker.h\"\n"
      "void helper() {}\n"
      "VC_CASE(plain);\n"
      "void plain() {\n"
      "}\n"
      "VC_TABLE_CASE(table,\n"
      "    R\"(a summary, with \"quotes\" and (parentheses))\"\n"
      "    R\"( on two lines)\");\n"
      "void table() { run(); }\n"
      "std::vector<std::string> table_rows() { return {}; }\n"
      "VC_SPLIT_CASE(split, \"split\");\n"
      "void split() {\n";
  const std::vector<MarkedCase> cases = scan::scan_source("s/x.cpp", text);
  ASSERT_EQ(cases.size(), 3u);
  EXPECT_EQ(cases[0].name, "plain");
  EXPECT_EQ(cases[0].kind, Kind::plain);
  EXPECT_EQ(cases[0].line, 4u);
  EXPECT_EQ(cases[0].summary, "");
  EXPECT_EQ(cases[1].kind, Kind::table);
  EXPECT_EQ(cases[1].line, 9u);
  // The summary is kept as source text, with its raw string delimiters, line break and indent. The
  // parentheses and quotes inside it do not end the mark; `);` at the end of a line does.
  EXPECT_EQ(cases[1].summary,
            "R\"(a summary, with \"quotes\" and (parentheses))\"\n    R\"( on two lines)\"");
  EXPECT_EQ(cases[2].kind, Kind::split);
  EXPECT_EQ(cases[2].file, "s/x.cpp");
  EXPECT_EQ(cases[2].summary, "\"split\"");
}

// Each mark the registry cannot be built from stops the build at its line.
TEST(CaseScan, AWrongMarkIsABuildErrorAtItsLine) {
  struct Wrong {
    const char* text;
    const char* error;
  };
  const Wrong kWrong[] = {
      {"VC_CASE(gone);\n\nvoid gone() {\n",
       "x.cpp:2: case `gone` is marked, but the line after its mark is not `void gone() {`: a case is defined as "
       "`void gone() {` at the start of the line after its mark"},
      {"VC_CASE(other);\nvoid another() {\n",
       "x.cpp:2: case `other` is marked, but the line after its mark is not `void other() {`: a case is defined as "
       "`void other() {` at the start of the line after its mark"},
      {"VC_CASE(last);\n", "x.cpp:2: case `last` is marked, but the line after its mark is not `void last() {`: a "
                            "case is defined as `void last() {` at the start of the line after its mark"},
      {"VC_TABLE_CASE(t, \"s\");\nvoid t() {\n}\nstd::vector<std::string> t_row() { return {}; }\n",
       "x.cpp:1: table case `t` has no rows beside it: define `std::vector<std::string> t_rows() {` in the same "
       "file, at the start of a line"},
      {"VC_CASE(Bad);\nvoid Bad() {\n",
       "x.cpp:1: a case's mark is `VC_CASE(name);` or `VC_CASE(name, summary);`, the name in lower case letters, "
       "digits and underscores"},
      {"VC_CASE(open, \"s\"\nvoid open() {\n",
       "x.cpp:1: a case's mark ends with `);` at the end of a line; this one never does"},
      {"VC_CASE(empty, );\nvoid empty() {\n", "x.cpp:1: case `empty` has an empty summary"},
      {"VC_CASE(twice) VC_CASE(x);\nvoid twice() {\n",
       "x.cpp:1: case `twice`: nothing follows the name's `)` in its mark but `;`"},
  };
  for (const Wrong& wrong : kWrong) {
    // The whole message is compared, as it is what the author of a case sees when the build stops;
    // the text of the row is printed on a mismatch.
    EXPECT_EQ(error_of([&] { scan::scan_source("x.cpp", wrong.text); }), wrong.error) << wrong.text;
  }
}

// `line` is the definition's line, as scan_source gives it. The default summary carries its own
// quotes because summaries are source text.
MarkedCase marked(std::string name, std::string file, unsigned line, std::string summary = "\"s\"") {
  return MarkedCase{std::move(name), Kind::plain, std::move(file), line, std::move(summary)};
}

// Ascending byte order: a digit before the underscore before a letter.
TEST(CaseScan, RegistersInAscendingByteOrderOfTheNames) {
  // The second characters decide: '1' is 0x31, '_' is 0x5F and 'b' is 0x62. The files and lines
  // are given in another order, to show that they play no part.
  const std::vector<MarkedCase> cases =
      scan::in_registry_order({marked("ab", "b.cpp", 3), marked("a_b", "a.cpp", 9), marked("a1", "c.cpp", 2)}, true);
  std::vector<std::string> names;
  for (const MarkedCase& c : cases) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a1", "a_b", "ab"}));
}

TEST(CaseScan, ANameMarkedTwiceOrACaseWithoutItsSummaryIsABuildError) {
  // The message is placed at the second definition and names the first. The flag is false here, so
  // a repeated name is refused even where summaries are not asked for.
  EXPECT_EQ(error_of([] { scan::in_registry_order({marked("same", "a.cpp", 4), marked("same", "b.cpp", 7)}, false); }),
            "b.cpp:7: case `same` is defined twice; also at a.cpp:4: a case's name is unique in its suite");
  MarkedCase table = marked("rows", "t.cpp", 12, "");
  table.kind = Kind::table;
  EXPECT_EQ(error_of([&] { scan::in_registry_order({table}, true); }),
            "t.cpp:11: case `rows` has no summary: mark it `VC_TABLE_CASE(rows, R\"(what it proves, one sentence of "
            "markdown)\");`");
  // The same case passes once the flag no longer asks for summaries.
  EXPECT_EQ(error_of([&] { scan::in_registry_order({table}, false); }), "no failure");
}

// What the registry is built from: each entry's maker, where it is
// defined, and a table's rows.
TEST(CaseScan, TheRegistryHeaderDeclaresEachCaseAndItsEntry) {
  MarkedCase table = marked("t", "r/t.cpp", 12);
  table.kind = Kind::table;
  // The table case gets more than the plain one: a declaration of its rows function and that
  // function's address in its entry. The array's size, 2, is the number of cases given.
  const std::string header = scan::registry_header("ns", {marked("p", "r/p.cpp", 5), table});
  for (const char* piece :
       {"namespace ns {", "void p();\n", "void t();\nstd::vector<std::string> t_rows();\n",
        "std::array<::suite::Trial, 2> kRegistry{{\n"
        "    ::suite::entry(\"p\", &::suite::case_function<&p>, {\"r/p.cpp\", 5}),\n"
        "    ::suite::table_entry(\"t\", &::suite::case_function<&t>, {\"r/t.cpp\", 12}, &t_rows),\n}};"}) {
    // Each piece is looked for on its own, so the text between the pieces is left open; a miss
    // prints the whole header.
    EXPECT_NE(header.find(piece), std::string::npos) << piece << "\nin:\n" << header;
  }
  // The summary goes into the header as it was written, quotes included, and so forms a string
  // literal there.
  EXPECT_NE(scan::summaries_header("ns", {table}).find("{\"t\", \"s\"},\n"), std::string::npos);
}

}  // namespace
