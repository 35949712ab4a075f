// Black-box tests of vesk's command line: a plain `hook-idle` takes a path
// of its own, before any parser is built; every other command line goes
// through CLI11, whose texts and exit statuses must stay what they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/version.h"
#include "fixtures/file_io.h"
#include "runner/tool_command.h"
#include "tool/commands.h"
#include "runner/tool_output.h"
#include "tests/vesk/home_state.h"
#include "tests/vesk/runs.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk_test;

// CLI11's status for a usage error (a missing command or argument).
constexpr int kUsageError = 106;
// CLI11's status for an argument no option or positional takes.
constexpr int kExtraArgument = 109;

std::string unknown(const std::string& shown) {
  return "unknown command \"" + shown + "\"; expected hook-idle or version-remind\n";
}

constexpr std::string_view kHelpOption = "  -h,--help                   Print this help message and exit\n";

std::string main_help(const std::string& program) {
  return "vesk: tells the user about a new plug-in version once, after the next turn.\n"
         "Usage: " + program + " [OPTIONS] SUBCOMMAND\n\n"
         "Options:\n" + std::string(kHelpOption) +
         "  --version                   Display program version information and exit\n\n"
         "Subcommands:\n"
         "  hook-idle                   Stop hook: queue a version-change notice when the version moved\n"
         "  version-remind              Record VERSION as the last seen version (a semantic version)\n\n";
}

// CLI11's help for a subcommand: its description, its usage, its
// positionals' section (if it has any) and the one option.
std::string subcommand_help(std::string_view description, const std::string& usage, std::string_view positionals) {
  return std::string(description) + "\nUsage: " + usage + "\n\n" + std::string(positionals) + "Options:\n" +
         std::string(kHelpOption) + "\n";
}

std::string hook_idle_help(const std::string& program) {
  return subcommand_help("Stop hook: queue a version-change notice when the version moved",
                         program + " hook-idle [OPTIONS]", "");
}

std::string version_remind_help(const std::string& program) {
  return subcommand_help("Record VERSION as the last seen version (a semantic version)",
                         program + " version-remind [OPTIONS] VERSION",
                         "Positionals:\n  VERSION TEXT REQUIRED       the version to record, e.g. 1.10.9\n\n");
}

TEST(VeskCommandLine, TextsAndExitStatuses) {
  const std::string program = tool::tool_command().program().string();
  const std::string usage_hint = "Run with --help for more information.\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, main_help(program), ""},
      {{"-h"}, 0, main_help(program), ""},
      {{"--version"}, 0, std::string(vesk::kBuiltinVersion) + "\n", ""},
      {{}, kUsageError, "", "A subcommand is required\n" + usage_hint},
      {{"--bogus"}, kUsageError, "", "A subcommand is required\n" + usage_hint},
      // A mistyped command word is no command: it is named, nothing runs, nothing is written.
      {{"bogus"}, kUsageError, "", unknown("bogus") + usage_hint},
      {{"hook_idle"}, kUsageError, "", unknown("hook_idle") + usage_hint},
      {{"Hook-Idle"}, kUsageError, "", unknown("Hook-Idle") + usage_hint},
      {{"hook-idel"}, kUsageError, "", unknown("hook-idel") + usage_hint},
      {{"hook-idl"}, kUsageError, "", unknown("hook-idl") + usage_hint},  // a prefix is no command either
      {{"version_remind", "1.2.3"}, kUsageError, "", unknown("version_remind") + usage_hint},
      {{"hook\nidle"}, kUsageError, "", unknown("hook\\nidle") + usage_hint},
      {{"version-remind"}, kUsageError, "", "VERSION is required\n" + usage_hint},
      // One argument too many is CLI11's other status, and records nothing.
      {{"version-remind", "1.2.3", "1.2.4"}, kExtraArgument, "", "The following argument was not expected: 1.2.4\n" + usage_hint},
      {{"hook-idle", "--help"}, 0, hook_idle_help(program), ""},
      {{"version-remind", "--help"}, 0, version_remind_help(program), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    vesk_test::Home scratch;
    const runner::ToolOutput outcome = run(with_arguments(version_remind(scratch.path(), std::nullopt), c.args));
    EXPECT_TRUE(exited_with(outcome, c.status)) << describe(outcome);
    EXPECT_EQ(outcome.stdout_bytes, c.out);
    EXPECT_EQ(outcome.stderr_bytes, c.err);
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "a usage error or help must change nothing";
  }
}

// The plain command line and one with an argument a newer host may add take
// different ways in; both run the hook (here a first install).
TEST(VeskCommandLine, HookIdleRunsWithOrWithoutExtraArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"hook-idle"}, std::vector<std::string>{"hook-idle", "--from-a-newer-host", "x"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    vesk_test::Home scratch;
    const runner::ToolOutput outcome = run(with_arguments(hook_idle(scratch.path()), args));
    EXPECT_TRUE(exited_with(outcome, 0)) << describe(outcome);
    EXPECT_EQ(outcome.stdout_bytes, "");
    EXPECT_EQ(outcome.stderr_bytes, "");
    EXPECT_EQ(fixtures::read_whole_file(sentinel_path(scratch.path())), "{\"version\":\"" + std::string(kToolVersion) + "\"}");
  }
}

// Without TAV_HOME and HOME there is no home to read or write: one line on
// stderr, success, and nothing written anywhere (the plug-in root included).
TEST(VeskCommandLine, HookIdleWithoutAnyHomeSaysSoAndChangesNothing) {
  vesk_test::Home scratch;
  runner::ToolCommand call = hook_idle(scratch.path());
  call.env_remove("TAV_HOME").env_remove("HOME");
  const runner::ToolOutput outcome = run(call);
  EXPECT_TRUE(exited_with(outcome, 0)) << describe(outcome);
  EXPECT_EQ(outcome.stdout_bytes, "");
  EXPECT_EQ(outcome.stderr_bytes, "vesk hook-idle: neither TAV_HOME nor HOME is set; nothing changed\n");
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

}  // namespace
