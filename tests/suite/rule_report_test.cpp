// The rules a failure names, in the machine-readable reports: the JSON
// stream's failed events carry them and its summary counts them by kind,
// the JUnit report as properties of each failed testcase and of each
// testsuite, values escaped as every text there is; a suite that names no
// kinds gets none of it, so that its reports stay as they were.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "suite/home_dir.h"
#include "suite/registry_entry.h"
#include "suite/table_rows.h"
#include "tests/suite/harness_run.h"
#include "tests/suite/junit_document.h"
#include "toolkit/failure.h"

namespace {

using harness_test::Outcome;
using harness_test::run;
using harness_test::trial;
using Json = nlohmann::json;

constexpr suite::RuleKind kKinds[] = {{"contract", "of the contract's rules"}, {"ours", "of ours"}};

// Markup, a line feed, an escape and a byte that is not UTF-8 in a rule's name.
const std::string kHostileName = "no <write> & \"link\" 'out'\n\x1b \xff";

std::vector<std::string> rows() { return {"theirs", "ours", "passes"}; }

void table() {
  const std::string row(suite::current_row().value_or(""));
  if (row == "theirs") throw toolkit::Failure("row broke the contract", "contract");
  if (row == "ours") throw toolkit::Failure("row broke a rule of ours", {{"ours", kHostileName}});
}

void both() { throw toolkit::Failure("broke both", {{"contract", ""}, {"ours", "bounded own files"}}); }
void unnamed() { toolkit::fail("could not make its home"); }
void passes() {}

constexpr suite::Trial kRegistry[] = {
    suite::table_entry("a_table", table, {}, rows),
    trial("b_both", both),
    trial("c_unnamed", unnamed),
    trial("d_passes", passes),
};

struct Reports {
  Outcome outcome;
  std::vector<Json> events;
  std::string xml;
};

Reports reports(std::vector<std::string> args, std::span<const suite::RuleKind> kinds) {
  suite::HomeDir dir;
  const auto path = dir.path() / "report.xml";
  args.insert(args.end(), {"--format", "json", "--test-threads", "1", "--junit", path.native()});
  Reports r{run(kRegistry, args, {}, kinds), {}, {}};
  for (const std::string& line : harness_test::lines_of(r.outcome.out)) r.events.push_back(Json::parse(line));
  std::ifstream file(path);
  r.xml.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return r;
}

// Each failed event's rules, by name; "-" where it has none.
std::map<std::string, Json> failed_rules(const std::vector<Json>& events) {
  std::map<std::string, Json> rules;
  for (const Json& e : events) {
    if (e.value("event", "") == "failed" && e.at("type") == "test") rules[e.at("name")] = e.value("rules", Json("-"));
  }
  return rules;
}

// Each property as (the testcase it is in, or "" for the testsuite's, name, value).
using Property = std::tuple<std::string, std::string, std::string>;
std::vector<Property> properties(const harness_test::JunitDocument& doc) {
  std::vector<Property> found;
  std::string testcase;
  for (const auto& [element, attributes] : doc.elements) {
    if (element == "testsuite") testcase.clear();
    if (element == "testcase") testcase = attributes.at("name");
    if (element == "property") found.emplace_back(testcase, attributes.at("name"), attributes.at("value"));
  }
  return found;
}

const std::string kShownName = "no <write> & \"link\" 'out'\n\x1b \xef\xbf\xbd";  // as JSON's U+FFFD shows it

TEST(RuleReport, TheJsonStreamCarriesEachFailuresRulesAndTheCountsByKind) {
  const Reports r = reports({}, kKinds);
  EXPECT_EQ(r.outcome.status, 101);
  const Json contract = Json::parse(R"([{"kind":"contract"}])");
  const Json ours = Json::array({{{"kind", "ours"}, {"name", kShownName}}});
  const Json table_rules = Json::array({{{"kind", "contract"}}, {{"kind", "ours"}, {"name", kShownName}}});
  const std::map<std::string, Json> expected{
      {"a_table", table_rules},  // its rows', each once
      {"a_table/theirs", contract},
      {"a_table/ours", ours},
      {"b_both", Json::parse(R"([{"kind":"contract"},{"kind":"ours","name":"bounded own files"}])")},
      {"c_unnamed", "-"},
  };
  EXPECT_EQ(failed_rules(r.events), expected) << r.outcome.out;
  // The raw line escapes the control characters, as every text there.
  EXPECT_NE(r.outcome.out.find(R"("name":"no <write> & \"link\" 'out'\n\u001b )"), std::string::npos) << r.outcome.out;
  // Each failed trial once, by its first rule; the table's own line is its rows'.
  const Json& summary = r.events.back();
  EXPECT_EQ(summary.at("failed_by_rule_kind"), Json::parse(R"({"contract":2,"ours":1})")) << summary;
  EXPECT_EQ(summary.at("failed_naming_no_rule"), 1) << summary;
  EXPECT_EQ(summary.at("failed"), 5) << summary;  // the result counts as it did

  const Reports passed = reports({"d_passes"}, kKinds);
  EXPECT_EQ(passed.events.back().at("failed_by_rule_kind"), Json::parse(R"({"contract":0,"ours":0})"));
  EXPECT_FALSE(passed.events.back().contains("failed_naming_no_rule")) << passed.outcome.out;
}

TEST(RuleReport, TheJunitReportCarriesThemAsPropertiesItsReadersParse) {
  const Reports r = reports({}, kKinds);
  const auto doc = harness_test::parse_xml(r.xml);
  ASSERT_TRUE(doc) << r.xml;
  const std::string xml_name = "no <write> & \"link\" 'out'\n\\u{1b} \xef\xbf\xbd";  // XML 1.0 cannot hold ESC
  const std::vector<Property> expected{
      {"", "failed_by_rule_kind.contract", "2"},
      {"", "failed_by_rule_kind.ours", "1"},
      {"", "failed_naming_no_rule", "1"},
      {"a_table", "rule_kind", "contract"},
      {"a_table", "rule_kind", "ours"},
      {"a_table", "rule", xml_name},
      {"a_table/theirs", "rule_kind", "contract"},
      {"a_table/ours", "rule_kind", "ours"},
      {"a_table/ours", "rule", xml_name},
      {"b_both", "rule_kind", "contract"},
      {"b_both", "rule_kind", "ours"},
      {"b_both", "rule", "bounded own files"},
  };
  EXPECT_EQ(properties(*doc), expected) << r.xml;
  // Where the common schemas want them: first in their testsuite and testcase.
  for (std::size_t i = 0; i + 1 < doc->elements.size(); ++i) {
    if (doc->elements[i + 1].first != "properties") continue;
    EXPECT_TRUE(doc->elements[i].first == "testsuite" || doc->elements[i].first == "testcase") << r.xml;
  }
  // On a line of its own, the line feed a character reference, as merging shards by line needs.
  EXPECT_NE(r.xml.find("\n        <property name=\"rule\" value=\"no &lt;write&gt; &amp; &quot;link&quot; &apos;out&apos;&#10;"),
            std::string::npos)
      << r.xml;
}

TEST(RuleReport, ASuiteNamingNoKindsReportsNoRules) {
  const Reports r = reports({}, {});
  EXPECT_EQ(r.outcome.status, 101);
  for (const Json& e : r.events) {
    EXPECT_FALSE(e.contains("rules") || e.contains("failed_by_rule_kind") || e.contains("failed_naming_no_rule")) << e;
  }
  EXPECT_EQ(r.xml.find("<propert"), std::string::npos) << r.xml;
  EXPECT_NE(r.xml.find("<failure"), std::string::npos) << r.xml;
}

}  // namespace
