// The generated case's exact replays and its memory of failures, for each
// row of the matrix that only generated homes find: the failure prints one
// line that reruns exactly the shrunk example, the rerun fails the same way
// without generating or shrinking anything, the next run tries the saved
// example before any other, and our vesk, passing it three runs in a row,
// has it dropped.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "suite/home_dir.h"
#include "tests/support/suite_process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCase = "generated_homes_follow_the_contract";

struct Row {
  const char* name;
  std::map<std::string, std::string> tool;  // the variables that make it the broken tool
};

std::string bin(const char* name) { return (fs::path(VC_TEST_BIN_DIR) / name).native(); }

Row faulty(const char* fault) { return {fault, {{"VESK_EXE", bin("vesk_faulty")}, {"VESK_FAULT", fault}}}; }

const Row kRows[] = {
    faulty("stop_hook_active_last_only"), faulty("prerelease_of_own_as_equal"),
    faulty("build_metadata_as_first_install"), faulty("nested_session_id_first"),
    faulty("old_version_from_changelog"), faulty("blob_body_beside_prerelease"), faulty("unusable_version_kept"),
    faulty("no_perch_sentinel_rewritten"), faulty("nested_old_version_first"),
    faulty("non_psyche_name_as_psyche"), faulty("block_below_earlier_rows"),
    {"changelog_from_home",
     {{"VESK_EXE", std::string(VC_SOURCE_DIR) + "/tests/broken_tools/changelog_from_home.sh"}, {"VESK_REAL", bin("vesk")}}},
};

std::string run(std::map<std::string, std::string> variables, const std::string& memory) {
  variables["VESK_ROBUSTNESS_MEMORY"] = memory;
  test_support::SuiteProcess suite({"--exact", kCase}, variables, false, "version_changelog_robustness");
  const auto result = suite.finish(std::chrono::seconds(300));
  return result ? result->output : std::string("(did not end)");
}

// The text after "VAR=" up to the next blank, unquoted.
std::string value_after(const std::string& output, const std::string& variable) {
  const std::size_t at = output.find(variable + "=\"");
  if (at == std::string::npos) return {};
  const std::size_t start = at + variable.size() + 2;
  return output.substr(start, output.find('"', start) - start);
}

// What the failure says from the failing turn on, the last line of its kind.
std::string verdict(const std::string& output) {
  const std::size_t at = output.rfind(" -> turn ");
  return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

class GeneratedReplay : public testing::TestWithParam<Row> {};

TEST_P(GeneratedReplay, RerunsExactlyAndIsTriedFirstUntilItPasses) {
  const suite::HomeDir memory;
  const std::string found = run(GetParam().tool, memory.path());
  const std::string example = value_after(found, "VESK_ROBUSTNESS_EXAMPLE");
  ASSERT_FALSE(example.empty()) << found;
  ASSERT_TRUE(fs::exists(example)) << found;
  ASSERT_FALSE(verdict(found).empty()) << found;

  std::map<std::string, std::string> again = GetParam().tool;
  again["VESK_ROBUSTNESS_EXAMPLE"] = example;
  const std::string rerun = run(again, "");
  EXPECT_NE(rerun.find("the example in " + example), std::string::npos) << rerun;
  EXPECT_EQ(verdict(rerun), verdict(found)) << rerun;

  const std::string next = run(GetParam().tool, memory.path());
  EXPECT_NE(next.find("saved example " + example + " (tried first"), std::string::npos) << next;
  EXPECT_EQ(verdict(next), verdict(found)) << next;

  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(fs::exists(example)) << "pass " << i;
    const std::string ours = run({{"VESK_EXE", bin("vesk")}, {"VESK_ROBUSTNESS_EXPLORE", "1"}}, memory.path());
    EXPECT_NE(ours.find("test result: ok"), std::string::npos) << ours;
  }
  EXPECT_FALSE(fs::exists(example)) << "dropped after three passes in a row";
}

INSTANTIATE_TEST_SUITE_P(Rows, GeneratedReplay, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A tool that breaks only a rule of ours (the frame: it adds a member to the
// perch's descriptor) fails the full run, which names the rule as ours, and
// passes the run of the contract's rules alone.
TEST(GeneratedRules, TheContractAloneLeavesOutTheFrame) {
  const std::map<std::string, std::string> tool = faulty("rewrite_descriptor").tool;
  const std::string full = run(tool, "");
  EXPECT_NE(full.find("(a rule of ours beyond the contract: "), std::string::npos) << full;
  std::map<std::string, std::string> contract = tool;
  contract["VESK_ROBUSTNESS_RULES"] = "contract";
  const std::string alone = run(contract, "");
  EXPECT_NE(alone.find("test result: ok"), std::string::npos) << alone;
}

}  // namespace
