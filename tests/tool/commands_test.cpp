/*
 * Pins down where the tool's path comes from and what the commands built on it hold; no test here
 * runs a command it gets. The path comes from an environment variable, set through a guard for the
 * length of a scope, or from a search near a given executable. Tests of refusals compare the whole
 * failure text, so a reworded message breaks them.
 */
#include "tool/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/failure_of.h"
#include "toolkit/env_guard.h"
#include "toolkit/failure.h"
#include "suite/home_dir.h"
#include "tool/tool_locate.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHelper = fs::path(VC_TEST_BIN_DIR) / "vc_helper_tool";

using test_support::failure_of;

void touch(const fs::path& path) {
  // An ofstream makes no directories, so the parents come first; the one byte leaves a regular
  // file that is not empty.
  fs::create_directories(path.parent_path());
  std::ofstream(path).put('x');
}

TEST(ToolCommand, TakesTheVariableFirst) {
  // The test binary lies in the build's bin directory, beside our own vesk.
  toolkit::EnvGuard variable(tool::kToolPathVariable, kHelper.native());
  const runner::ToolCommand command = tool::tool_command();
  EXPECT_EQ(command.program(), kHelper);
  EXPECT_TRUE(command.args().empty());
  EXPECT_TRUE(command.env_changes().empty());
  EXPECT_FALSE(command.payload_bytes().has_value());
}

TEST(ToolCommand, PathThatIsNotARegularFileMustBeBuilt) {
  const suite::HomeDir dir;
  const fs::path missing = dir.path() / "vesk";
  {
    toolkit::EnvGuard variable(tool::kToolPathVariable, missing.native());
    EXPECT_EQ(failure_of([] { tool::tool_command(); }),
              "vesk binary must be built: " + missing.native() + ": No such file or directory (os error 2)");
  }
  {
    toolkit::EnvGuard variable(tool::kToolPathVariable, dir.path().native());
    EXPECT_EQ(failure_of([] { tool::tool_command(); }),
              "vesk binary must be built: " + dir.path().native() + ": not a regular file");
  }
  // Empty gets a failure of its own, distinct from the one for a variable that is not set.
  toolkit::EnvGuard variable(tool::kToolPathVariable, "");
  EXPECT_EQ(failure_of([] { tool::tool_command(); }), "vesk binary must be built: VESK_EXE is set but empty");
}

TEST(ToolBeside, LooksInTheExecutablesDirectoryOrAboveDeps) {
  const suite::HomeDir dir;
  touch(dir.path() / "bin" / "vesk");
  touch(dir.path() / "vesk");
  // Neither version_changelog nor deps is created: the answer rests on the path's own text. From
  // bin the tool is bin/vesk; from deps it is the vesk one level up, next to deps.
  EXPECT_EQ(tool::tool_beside(dir.path() / "bin" / "version_changelog"), dir.path() / "bin" / "vesk");
  EXPECT_EQ(tool::tool_beside(dir.path() / "deps" / "version_changelog"), dir.path() / "vesk");
}

TEST(ToolBeside, NothingThereNamesTheVariable) {
  const suite::HomeDir dir;
  touch(dir.path() / "deps" / "vesk");  // beside, but deps means the parent
  // The message names the parent, since that is the directory searched.
  EXPECT_EQ(failure_of([&] { tool::tool_beside(dir.path() / "deps" / "version_changelog"); }),
            "vesk binary must be built: VESK_EXE is not set and no vesk lies in " + dir.path().native());
}

TEST(RequireBuiltTool, FollowsLinksToTheFile) {
  const suite::HomeDir dir;
  fs::create_symlink(kHelper, dir.path() / "vesk");
  EXPECT_NO_THROW(tool::require_built_tool(dir.path() / "vesk"));
  // A dangling link is reported under its own name, not its target's.
  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
  EXPECT_EQ(failure_of([&] { tool::require_built_tool(dir.path() / "dangling"); }),
            "vesk binary must be built: " + (dir.path() / "dangling").native() +
                ": No such file or directory (os error 2)");
}

TEST(HookIdleCommand, PlaysTheStopHook) {
  toolkit::EnvGuard variable(tool::kToolPathVariable, kHelper.native());
  const runner::ToolCommand command = tool::hook_idle_command("/home dir", "1.10.10");
  using Change = std::pair<std::string, std::optional<std::string>>;
  // Comparing vectors fixes the order of the changes as well as their content; nullopt stands for
  // a variable taken out of the child's environment. The blank in the home shows that it goes
  // through unquoted.
  const std::vector<Change> expected = {
      {"TAV_HOME", "/home dir"},          {"CLAUDE_PLUGIN_ROOT", "/home dir"}, {"HOME", "/home dir"},
      {"USERPROFILE", "/home dir"},       {"TAV_OVERRIDE_PKG_VERSION", "1.10.10"}, {"TAV_TRAMPOLINE_GUARD", "1"},
      {"VESK_ECHO_COMMUNE", std::nullopt}, {"VESK_SESSION_ID", std::nullopt},
      {"VESK_HANDOFF_CHILD", std::nullopt}, {"VESK_SKIP_RESUME", std::nullopt}};
  EXPECT_EQ(command.program(), kHelper);
  EXPECT_EQ(command.args(), std::vector<std::string>{"hook-idle"});
  EXPECT_EQ(command.env_changes(), expected);
  EXPECT_FALSE(command.payload_bytes().has_value());
}

}  // namespace
