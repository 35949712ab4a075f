// The matrix's command line, run as a user runs it: a bad one exits 2, as the
// README says, whatever code CLI11 would give it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/run.h"
#include "tool/run.h"
#include "runner/tool_command.h"

namespace {

using namespace std::chrono_literals;

struct CommandLineCase {
  std::vector<std::string> arguments;
  int exit_code;
  std::string in_output;  // on standard output or standard error
};

TEST(MatrixCommandLine, ABadOneExitsTwoAndHelpExitsZero) {
  const std::vector<CommandLineCase> cases = {
      {{"--bogus"}, 2, "--bogus"},
      {{"--jobs", "0"}, 2, "--jobs"},
      {{"--jobs"}, 2, "--jobs"},
      {{"--markdown", "--robustness-markdown"}, 2, "excludes"},
      {{"--suite", ""}, 2, "must not be empty"},
      {{"--help"}, 0, "Usage:"},
  };
  for (const CommandLineCase& c : cases) {
    runner::ToolCommand command(std::filesystem::path(VC_TEST_BIN_DIR) / "broken_tool_matrix");
    for (const std::string& argument : c.arguments) command.arg(argument);
    const runner::ToolOutput output = tool::run(command, "broken_tool_matrix", 60s);
    const std::string both = output.stdout_bytes + output.stderr_bytes;
    EXPECT_EQ(output.exit_code(), c.exit_code) << c.arguments[0] << ": " << both;
    EXPECT_NE(both.find(c.in_output), std::string::npos) << c.arguments[0] << ": " << both;
  }
}

}  // namespace
