#pragma once
// Runs of the built vesk for its black-box tests, on the suite's own runner
// (runner/run.h) and toolkit: the host's two commands, a run to completion, a
// run that tells how much of its payload the tool read, a run under a file
// size limit, and runs started side by side or killed mid-way.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/changelog.h"
#include "fixtures/fixture_values.h"
#include "runner/child_process.h"
#include "runner/tool_command.h"
#include "tool/commands.h"
#include "runner/tool_output.h"
#include "toolkit/unique_fd.h"

namespace vesk_test {

// The suite's own fixture values, so vesk is tested on the same bytes.
using fixtures::kOneEntryChangelog;
using fixtures::kSessionPayload;
using fixtures::kSixEntryChangelog;
using fixtures::kToolVersion;

// hook-idle as the host runs it (tool::hook_idle_command): TAV_HOME,
// CLAUDE_PLUGIN_ROOT and HOME set to home, own version kToolVersion, the
// payload.
runner::ToolCommand hook_idle(const std::filesystem::path& home, std::string_view payload = kSessionPayload);
// version-remind with TAV_HOME and HOME set to home, and neither the plug-in
// root nor a version override from this process's environment.
runner::ToolCommand version_remind(const std::filesystem::path& home, std::optional<std::string_view> version);
// The same command with other arguments.
runner::ToolCommand with_arguments(const runner::ToolCommand& command, const std::vector<std::string>& arguments);

// Runs to completion; a run that cannot start or outlives the suite's time
// limit fails the test.
runner::ToolOutput run(const runner::ToolCommand& command);

bool exited_with(const runner::ToolOutput& output, int code);
std::string describe(const runner::ToolOutput& output);  // for failure messages

// A run whose payload comes from a file it shares with this process, so that
// the file's offset afterwards tells how many bytes the tool read.
struct PayloadRun {
  runner::ToolOutput output;
  std::uint64_t payload_read = 0;
};
PayloadRun run_counting_payload(const runner::ToolCommand& command);

// A run that starts without one of its streams as the host gives it: no
// standard input at all (the descriptor closed, so the first file the tool
// opens gets 0), or a standard error whose reader has already gone (a pipe
// whose reading end is closed: a write there raises SIGPIPE).
enum class MissingStream { stdin_closed, stderr_reader_gone };
runner::ToolOutput run_missing(const runner::ToolCommand& command, MissingStream missing);

// Runs with files limited to `max_file_size` bytes (RLIMIT_FSIZE, SIGXFSZ
// at its default), through the helper program vc_file_size_limit.
runner::ToolOutput run_with_file_size_limit(const runner::ToolCommand& command, std::size_t max_file_size);

// A run started without waiting: the payload is fed at once (it must fit in
// a pipe's buffer), the output is left unread.
class Started {
 public:
  explicit Started(const runner::ToolCommand& command);

  // The wait status once the tool has exited by itself within `limit`;
  // absent, with the tool killed, when it had not.
  std::optional<int> wait_within(std::chrono::seconds limit);
  int wait() { return wait_within(std::chrono::seconds(60)).value_or(-1); }
  // SIGKILL now, then the wait status.
  int kill();

 private:
  runner::ChildProcess child_;
  toolkit::UniqueFd stdout_, stderr_;
};

}  // namespace vesk_test
