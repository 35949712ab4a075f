#include "runner/tool_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A wrapper or a limit program runs with all the tool's command gave it
// but the program and the arguments.
TEST(ToolCommand, WithProgramKeepsAllButTheProgramAndArguments) {
  runner::ToolCommand command("/bin/vesk");
  command.arg("hook-idle").env("TAV_HOME", "/h").env_remove("VESK_SESSION_ID").payload("{}").working_directory("/w");
  const runner::ToolCommand other = command.with_program("/bin/wrapper", {"--limit", "hook-idle"});
  EXPECT_EQ(other.program(), "/bin/wrapper");
  EXPECT_EQ(other.args(), (std::vector<std::string>{"--limit", "hook-idle"}));
  EXPECT_EQ(other.env_changes(), command.env_changes());
  EXPECT_EQ(other.payload_bytes(), command.payload_bytes());
  EXPECT_EQ(other.working_directory(), command.working_directory());
  EXPECT_EQ(command.program(), "/bin/vesk");
}

}  // namespace
