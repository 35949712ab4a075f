// Each rule of ours beyond the contract, broken alone by a fault of the
// test build: the full run fails, names the rule in its failure and counts
// no failure of the contract's rules; VESK_ROBUSTNESS_RULES=contract passes
// it (a row whose run hangs on a FIFO is skipped, as nothing else of it can
// be judged). A fault of the contract's rules fails both runs, counted as such.
// The JSON stream and the JUnit report say the same of a fault of each kind.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "suite/home_dir.h"
#include "tests/support/suite_process.h"

namespace {

namespace fs = std::filesystem;

struct Row {
  const char* fault;     // VESK_FAULT of vesk_faulty, or the script of tests/broken_tools/ with `script`
  const char* case_name;
  const char* rule;      // what the failure must say, or the contract's tag
  bool ours;
  bool script = false;
};

const Row kRows[] = {
    {"no_sentinel_lock", "concurrent_stop_hooks_queue_one_block",
     "(a rule of ours beyond the contract: at most one notice under concurrent Stop hooks", true},
    {"rewrite_descriptor", "host_payload_with_other_members_delivers",
     "(a rule of ours beyond the contract: a run changes only the sentinel, the spools it may queue into and files "
     "of its own",
     true},
    {"temp_file_every_turn", "host_payload_with_other_members_delivers",
     "(a rule of ours beyond the contract: a further turn with the same input makes no new path in the home", true},
    {"file_in_working_directory", "host_payload_with_other_members_delivers",
     "nothing outside the home may change; created: ", true},
    // A hang, cut short by a time limit of 2 s.
    {"changelog_fifo_read", "changelog_hostile_inputs_are_survived/a FIFO no one writes",
     "timed out after 2 s (a rule of ours beyond the contract: no hang on a FIFO where a file is expected", true, true},
    {"change_other_senders_row", "spool_hostile_inputs_are_survived/rows of other senders",
     "rows already in the spool must stay as they were; changed: veskery/test-vesk/spool.db (table messages: ",
     false},
};

struct SuiteRun {
  int status = -1;
  std::string output;
};

SuiteRun run(const Row& row, bool contract_only, std::vector<std::string> arguments = {}) {
  std::map<std::string, std::string> variables{{"VESK_ROBUSTNESS_MEMORY", ""},
                                               {"VESK_ROBUSTNESS_RULES", contract_only ? "contract" : "all"}};
  if (row.script) {
    variables["VESK_EXE"] = std::string(VC_SOURCE_DIR) + "/tests/broken_tools/" + row.fault + ".sh";
    variables["VESK_REAL"] = (fs::path(VC_TEST_BIN_DIR) / "vesk").native();
    variables["VESK_SUITE_TIMEOUT"] = "2";
  } else {
    variables["VESK_EXE"] = (fs::path(VC_TEST_BIN_DIR) / "vesk_faulty").native();
    variables["VESK_FAULT"] = row.fault;
  }
  arguments.insert(arguments.begin(), {"--exact", row.case_name});
  test_support::SuiteProcess suite(arguments, variables, false, "version_changelog_robustness");
  const auto result = suite.finish(std::chrono::seconds(300));
  if (!result) return {-1, "(did not end)"};
  return {WIFEXITED(result->wait_status) ? WEXITSTATUS(result->wait_status) : -1, result->output};
}

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class RuleKinds : public testing::TestWithParam<Row> {};

TEST_P(RuleKinds, TheFullRunNamesTheRuleAndTheContractAloneJudgesOnlyItsOwn) {
  const Row& row = GetParam();
  const SuiteRun full = run(row, false);
  EXPECT_EQ(full.status, 101) << full.output;
  EXPECT_TRUE(has(full.output, row.rule)) << full.output;
  EXPECT_TRUE(has(full.output, row.ours ? " (0 of the contract's rules, " : " of the contract's rules, 0 of ours)"))
      << full.output;
  const SuiteRun contract = run(row, true);
  if (row.ours) {
    EXPECT_EQ(contract.status, 0) << contract.output;
    EXPECT_TRUE(has(contract.output, "test result: ok")) << contract.output;
    // A row whose hang is all there is to judge is skipped, saying why.
    if (row.script) {
      EXPECT_TRUE(has(contract.output, "ignored, the run did not end, and no hang on a FIFO")) << contract.output;
    }
  } else {
    EXPECT_EQ(contract.status, 101) << contract.output;
    EXPECT_TRUE(has(contract.output, row.rule)) << contract.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, RuleKinds, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.fault); });

// The machine-readable reports of one row: the failed event's rules and the
// summary's counts of the JSON stream, and the JUnit report.
struct MachineReports {
  SuiteRun run;
  nlohmann::json rules;   // of the row's failed event
  nlohmann::json counts;  // the summary's failed_by_rule_kind
  std::string junit;
};

MachineReports machine_reports(const Row& row) {
  const suite::HomeDir dir;
  const fs::path junit = dir.path() / "report.xml";
  MachineReports reports{run(row, false, {"--format", "json", "--junit", junit.native()}), {}, {}, {}};
  std::istringstream lines(reports.run.output);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_object()) continue;  // a warning on standard error
    if (event.value("event", "") == "failed" && event.value("name", "") == row.case_name)
      reports.rules = event.value("rules", nlohmann::json());
    if (event.value("type", "") == "suite" && event.contains("failed_by_rule_kind"))
      reports.counts = event["failed_by_rule_kind"];
  }
  std::ifstream file(junit);
  reports.junit.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return reports;
}

TEST(RuleKindsReported, TheJsonStreamAndTheJunitReportNameTheKindOfEachFault) {
  const auto row_of = [](std::string_view fault) {
    return *std::ranges::find_if(kRows, [&](const Row& row) { return row.fault == fault; });
  };
  const Row& theirs = row_of("change_other_senders_row");
  const Row& mine = row_of("no_sentinel_lock");
  const std::string one_notice = "at most one notice under concurrent Stop hooks, and in a home that cannot be written";

  const MachineReports contract = machine_reports(theirs);
  EXPECT_EQ(contract.run.status, 101) << contract.run.output;
  EXPECT_EQ(contract.rules, nlohmann::json::parse(R"([{"kind":"contract"}])")) << contract.run.output;
  EXPECT_EQ(contract.counts, nlohmann::json::parse(R"({"contract":1,"ours":0})")) << contract.run.output;
  EXPECT_TRUE(has(contract.junit, "<property name=\"rule_kind\" value=\"contract\"/>")) << contract.junit;
  EXPECT_FALSE(has(contract.junit, "<property name=\"rule\" ")) << contract.junit;
  EXPECT_TRUE(has(contract.junit, "<property name=\"failed_by_rule_kind.contract\" value=\"1\"/>\n      "
                                  "<property name=\"failed_by_rule_kind.ours\" value=\"0\"/>"))
      << contract.junit;

  const MachineReports ours = machine_reports(mine);
  EXPECT_EQ(ours.run.status, 101) << ours.run.output;
  EXPECT_EQ(ours.rules, nlohmann::json::array({{{"kind", "ours"}, {"name", one_notice}}})) << ours.run.output;
  EXPECT_EQ(ours.counts, nlohmann::json::parse(R"({"contract":0,"ours":1})")) << ours.run.output;
  const std::string named = "<property name=\"rule_kind\" value=\"ours\"/>\n        <property name=\"rule\" value=\"";
  EXPECT_TRUE(has(ours.junit, named + one_notice + "\"/>")) << ours.junit;
  EXPECT_TRUE(has(ours.junit, "<property name=\"failed_by_rule_kind.contract\" value=\"0\"/>\n      "
                              "<property name=\"failed_by_rule_kind.ours\" value=\"1\"/>"))
      << ours.junit;
}

}  // namespace
