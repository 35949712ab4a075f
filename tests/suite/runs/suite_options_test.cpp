// The two built suites with the runner options users bring from elsewhere:
// each suite's own --help, four shards of each listing every case exactly
// once, and four shards of the sixteen run for real, their JSON streams and
// their JUnit reports merged as the README shows.
#include <expat.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "robustness/entry/registry.h"
#include "robustness/run/soak.h"
#include "runner/tool_command.h"
#include "scenarios/registry.h"
#include "suite/home_dir.h"
#include "tests/support/suite_process.h"
#include "tool/commands.h"
#include "tool/run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Variables = std::map<std::string, std::string>;

const fs::path kBin = VC_TEST_BIN_DIR;
const fs::path kSource = VC_SOURCE_DIR;

constexpr std::string_view kSixteen = "version_changelog";
constexpr std::string_view kRobustness = "version_changelog_robustness";

struct SuiteRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A suite from the project root against our vesk; the sharding variables
// only as given.
SuiteRun run_suite(std::string_view suite, const std::vector<std::string>& arguments, const Variables& variables = {}) {
  runner::ToolCommand command(kBin / suite);
  for (const std::string& argument : arguments) command.arg(argument);
  command.env(tool::kToolPathVariable, kBin / "vesk");
  for (const char* name : test_support::kShardVariables)
    if (!variables.contains(name)) command.env_remove(name);
  for (const auto& [name, value] : variables) command.env(name, std::string_view(value));
  command.working_directory(kSource);
  const runner::ToolOutput output = tool::run(command, "suite run", 120s);
  return {output.exit_code().value_or(-1), output.stdout_bytes, output.stderr_bytes};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> names_of(suite::Registry registry) {
  std::vector<std::string> names;
  for (const suite::Trial& trial : registry) names.emplace_back(trial.name);
  return names;
}

bool contains(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

TEST(SuiteOptions, EachSuitesHelpNamesTheExitStatusesAndEveryVariableItReads) {
  const SuiteRun sixteen = run_suite(kSixteen, {"--help"});
  const SuiteRun robustness = run_suite(kRobustness, {"--help"});
  for (const SuiteRun* help : {&sixteen, &robustness}) {
    EXPECT_EQ(help->status, 0);
    for (std::string_view piece : {"Exit status:", "  101 ", "  2 ", "130 SIGINT", "141", "VESK_EXE",
                                   "VESK_SUITE_TIMEOUT", "GTEST_TOTAL_SHARDS", "TEST_SHARD_INDEX",
                                   "TEST_SHARD_STATUS_FILE", "TMPDIR", "VESK_REPLAY_WRAPPER", "--shuffle-seed",
                                   "--repeat", "--until-failure", "--fail-fast", "--format", "--shard"})
      EXPECT_TRUE(contains(help->out, piece)) << piece << "\n" << help->out;
  }
  for (std::string_view own : {"VESK_ROBUSTNESS_SEED", "VESK_ROBUSTNESS_EXPLORE", "VESK_ROBUSTNESS_SOAK",
                                "VESK_ROBUSTNESS_BUDGET", "VESK_ROBUSTNESS_EXAMPLE", "VESK_ROBUSTNESS_MEMORY"}) {
    EXPECT_TRUE(contains(robustness.out, own)) << own;
    EXPECT_FALSE(contains(sixteen.out, own)) << own;
  }
  // The defaults it names are the ones the cases use.
  EXPECT_TRUE(contains(robustness.out, "(default " + std::to_string(robustness::kDefaultSeed) + ")")) << robustness.out;
  EXPECT_TRUE(contains(robustness.out, ", default " + std::to_string(robustness::kDefaultExplore) + ")")) << robustness.out;
  EXPECT_TRUE(sixteen.out.starts_with("Runs the sixteen version_changelog scenarios")) << sixteen.out;
  EXPECT_TRUE(robustness.out.starts_with("Runs the version_changelog robustness cases")) << robustness.out;
}

// Shard `index` of four, asked for in three ways in turn.
std::pair<std::vector<std::string>, Variables> shard_of_four(unsigned index) {
  const std::string i = std::to_string(index);
  switch (index % 3) {
    case 0: return {{"--shard", i + "/4"}, {}};
    case 1: return {{}, {{"GTEST_TOTAL_SHARDS", "4"}, {"GTEST_SHARD_INDEX", i}}};
    default: return {{}, {{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", i}}};
  }
}

// A case that splits its own work is in every shard; every other in one.
TEST(SuiteOptions, FourShardsOfEachSuiteListEveryCaseExactlyOnce) {
  for (const auto& [suite, registry] : {std::pair{kSixteen, scenarios::registry()}, {kRobustness, robustness::registry()}}) {
    std::map<std::string, unsigned> times;
    for (unsigned index = 0; index < 4; ++index) {
      auto [arguments, variables] = shard_of_four(index);
      arguments.push_back("--list");
      const SuiteRun list = run_suite(suite, arguments, variables);
      EXPECT_EQ(list.status, 0) << list.err;
      for (const std::string& name : lines_of(list.out)) ++times[name];
    }
    // Every name of the whole --list: the registry's cases and their rows.
    const SuiteRun whole = run_suite(suite, {"--list"}, {});
    std::map<std::string, unsigned> once;
    std::vector<std::string> cases;
    for (const std::string& name : lines_of(whole.out)) {
      once[name] = 1;
      if (name.find('/') == std::string::npos) cases.push_back(name);
    }
    for (const suite::Trial& trial : registry)
      if (trial.split_across_shards) once[trial.name] = 4;
    EXPECT_EQ(cases, names_of(registry)) << suite;
    EXPECT_EQ(times, once) << suite;
  }
}

// "generated homes: N homes, M turns, all as the contract allows" of a
// passing run's output, as {N, M}; {0, 0} where it is missing.
std::pair<unsigned long, unsigned long> homes_and_turns(const std::string& out) {
  constexpr std::string_view kEnd = " turns, all as the contract allows";
  for (const std::string& line : lines_of(out)) {
    const std::size_t end = line.find(kEnd);
    const std::size_t start = line.rfind("generated homes: ", end);
    if (end == std::string::npos || start == std::string::npos) continue;
    unsigned long homes = 0, turns = 0;
    if (std::sscanf(line.c_str() + start, "generated homes: %lu homes, %lu", &homes, &turns) == 2) return {homes, turns};
  }
  return {0, 0};
}

// The generated case deals its homes out by index: four shards together
// run as many homes, with as many turns, as one run of the same seed.
TEST(SuiteOptions, FourShardsOfTheGeneratedCaseRunOneRunsHomes) {
  const Variables variables = {{"VESK_ROBUSTNESS_EXPLORE", "13"}, {"VESK_ROBUSTNESS_MEMORY", ""}};
  const std::vector<std::string> arguments = {"--exact", "generated_homes_follow_the_contract", "--show-output"};
  const SuiteRun whole = run_suite(kRobustness, arguments, variables);
  ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
  const auto [homes, turns] = homes_and_turns(whole.out);
  ASSERT_EQ(homes, 13u) << whole.out;
  unsigned long shard_homes = 0, shard_turns = 0;
  for (unsigned index = 0; index < 4; ++index) {
    std::vector<std::string> shard_arguments = arguments;
    shard_arguments.insert(shard_arguments.end(), {"--shard", std::to_string(index) + "/4"});
    const SuiteRun shard = run_suite(kRobustness, shard_arguments, variables);
    ASSERT_EQ(shard.status, 0) << shard.out << shard.err;
    const auto [h, t] = homes_and_turns(shard.out);
    EXPECT_EQ(h, index == 0 ? 4u : 3u) << shard.out;
    shard_homes += h;
    shard_turns += t;
  }
  EXPECT_EQ(shard_homes, homes);
  EXPECT_EQ(shard_turns, turns);
}

// The README's merge of the shards' JUnit reports: the <testsuite> lines of
// each under one <testsuites>.
constexpr std::string_view kMerge =
    "{ echo '<?xml version=\"1.0\" encoding=\"UTF-8\"?>'; echo '<testsuites>'; "
    "for f in junit-*.xml; do sed '1,2d;$d' \"$f\"; done; echo '</testsuites>'; } > merged.xml";

// The names of the <testcase> elements of a well-formed document; none when it is not.
std::optional<std::vector<std::string>> testcases_of(const std::string& xml) {
  std::vector<std::string> names;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), &XML_ParserFree);
  XML_SetUserData(parser.get(), &names);
  XML_SetStartElementHandler(parser.get(), [](void* data, const XML_Char* name, const XML_Char** attributes) {
    if (std::string_view(name) != "testcase") return;
    for (int i = 0; attributes[i] != nullptr; i += 2)
      if (std::string_view(attributes[i]) == "name") static_cast<std::vector<std::string>*>(data)->push_back(attributes[i + 1]);
  });
  if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_OK) return std::nullopt;
  return names;
}

TEST(SuiteOptions, FourShardsOfTheSixteenRunEveryScenarioOnceAndTheirReportsMerge) {
  const suite::HomeDir dir;
  std::map<std::string, unsigned> results;
  for (unsigned index = 0; index < 4; ++index) {
    auto [arguments, variables] = shard_of_four(index);
    const fs::path junit = dir.path() / ("junit-" + std::to_string(index) + ".xml");
    arguments.insert(arguments.end(), {"--format", "json", "--junit", junit.native()});
    const SuiteRun run = run_suite(kSixteen, arguments, variables);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (const std::string& line : lines_of(run.out)) {
      const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
      ASSERT_TRUE(event.is_object()) << line;
      if (event.at("type") == "test" && event.at("event") != "started") {
        EXPECT_EQ(event.at("event"), "ok") << line;
        ++results[event.at("name")];
      }
      if (event.at("type") == "suite" && event.at("event") != "started") {
        EXPECT_EQ(event.at("filtered_out"), 12) << line;
      }
    }
  }
  std::map<std::string, unsigned> once;
  for (const std::string& name : names_of(scenarios::registry())) once[name] = 1;
  EXPECT_EQ(results, once);

  const std::string merge = "cd '" + dir.path().native() + "' && " + std::string(kMerge);
  ASSERT_EQ(std::system(merge.c_str()), 0);
  std::ifstream file(dir.path() / "merged.xml");
  const std::string merged((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::optional<std::vector<std::string>> cases = testcases_of(merged);
  ASSERT_TRUE(cases) << merged;
  std::map<std::string, unsigned> merged_once;
  for (const std::string& name : *cases) ++merged_once[name];
  EXPECT_EQ(merged_once, once) << merged;
}

}  // namespace
