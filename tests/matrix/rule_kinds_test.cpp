// Each rule of ours beyond the contract, broken alone by a fault of the
// test build: the full run fails, names the rule in its failure and counts
// no failure of the contract's rules; VESK_ROBUSTNESS_RULES=contract passes
// it (a row whose run hangs on a FIFO is skipped, as nothing else of it can
// be judged). A fault of the contract's rules fails both runs, counted as such.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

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

SuiteRun run(const Row& row, bool contract_only) {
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
  test_support::SuiteProcess suite({"--exact", row.case_name}, variables, false, "version_changelog_robustness");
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

}  // namespace
