/*
 * Builds commands for the tool under test and runs them. Ordinary runs go through the suite's
 * runner; runs that need control of the raw streams spawn the tool here on in-memory files. Those
 * files are set up first, become the tool's descriptors 0 to 2, and are read back only after it
 * has been waited for. Tool and test share each file's offset, so the payload's must be rewound
 * before the run and can be measured after it.
 */
#include "tests/vesk/runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "runner/child_environment.h"
#include "runner/run.h"
#include "tool/run.h"
#include "toolkit/exec_vectors.h"
#include "toolkit/spawn.h"
#include "toolkit/system_error.h"
#include "toolkit/write_all.h"
#include "tool/commands.h"

namespace vesk_test {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFailure = "vesk run";

// An anonymous file in memory: a stream the tool and this process share,
// offset included, with no path to clean up.
toolkit::UniqueFd memory_file(const char* name) {
  // The name is only a label, so runs may reuse it. The copy on 0, 1 or 2 survives exec; this
  // descriptor does not.
  return toolkit::UniqueFd(toolkit::checked_call(::memfd_create(name, MFD_CLOEXEC), "memfd_create"));
}

std::string whole_memory_file(const toolkit::UniqueFd& file) {
  std::string bytes;
  char buffer[65536];
  for (off_t offset = 0;;) {
    // pread starts at 0 although the tool's writes moved the shared offset, and leaves that offset
    // alone. A short read just advances by n; only 0 means the end.
    const ssize_t n = ::pread(file.get(), buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    toolkit::checked_call(static_cast<int>(n), "pread");
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

}  // namespace

runner::ToolCommand hook_idle(const fs::path& home, std::string_view payload) {
  runner::ToolCommand command = tool::hook_idle_command(home, kToolVersion);
  command.payload(payload);
  return command;
}

runner::ToolCommand version_remind(const fs::path& home, std::optional<std::string_view> version) {
  runner::ToolCommand command = tool::version_remind_command(home, version);
  // These would otherwise reach the tool from the tests' own environment. A test that wants one
  // sets it on the returned command.
  command.env_remove("CLAUDE_PLUGIN_ROOT").env_remove("TAV_OVERRIDE_PKG_VERSION").env_remove("VESK_ECHO_COMMUNE");
  return command;
}

runner::ToolCommand with_arguments(const runner::ToolCommand& command, const std::vector<std::string>& arguments) {
  return command.with_program(command.program(), arguments);
}

runner::ToolOutput run(const runner::ToolCommand& command) { return tool::run(command, kFailure); }

bool exited_with(const runner::ToolOutput& output, int code) { return output.exit_code() == code; }

std::string describe(const runner::ToolOutput& output) {
  return output.status_text() + "\nstdout: [" + output.stdout_shown() + "]\nstderr: [" + output.stderr_shown() + "]";
}

namespace {

// Spawns the tool with the three streams given (-1: left closed) and waits.
int spawn_and_wait(const runner::ToolCommand& command, int in, int out, int err) {
  const toolkit::CStringVector argv(runner::child_arguments(command).value());
  const toolkit::CStringVector envp(runner::child_environment(command).value());
  toolkit::SpawnActions actions;
  const int streams[] = {in, out, err};
  for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
    // Closed explicitly, since the tool would otherwise inherit this process's own descriptor.
    if (streams[target] < 0) {
      actions.close(target);
    } else {
      actions.dup_to(streams[target], target);
    }
  }
  const toolkit::SpawnAttributes attributes;
  const pid_t pid = toolkit::spawn(argv.data()[0], actions, &attributes, argv.data(), envp.data());
  // Waiting before reading cannot deadlock: the outputs are files, or a pipe with no reader, so no
  // write stalls on a full buffer.
  return toolkit::wait_for_exit(pid);
}

toolkit::UniqueFd payload_file(const runner::ToolCommand& command) {
  toolkit::UniqueFd in = memory_file("payload");
  toolkit::write_all_or_throw(in.get(), command.payload_bytes().value_or(""), "write the payload");
  // Writing left the shared offset at the end, where the tool would see end of file at once.
  toolkit::checked_call(static_cast<int>(::lseek(in.get(), 0, SEEK_SET)), "lseek");
  return in;
}

}  // namespace

PayloadRun run_counting_payload(const runner::ToolCommand& command) {
  const toolkit::UniqueFd in = payload_file(command), out = memory_file("stdout"), err = memory_file("stderr");
  PayloadRun run;
  run.output.wait_status = spawn_and_wait(command, in.get(), out.get(), err.get());
  run.output.stdout_bytes = whole_memory_file(out);
  run.output.stderr_bytes = whole_memory_file(err);
  // If the tool read 40 of 100 bytes, the offset stands at 40.
  const off_t read = toolkit::checked_call(static_cast<int>(::lseek(in.get(), 0, SEEK_CUR)), "lseek");
  run.payload_read = static_cast<std::uint64_t>(read);
  return run;
}

runner::ToolOutput run_missing(const runner::ToolCommand& command, MissingStream missing) {
  const toolkit::UniqueFd out = memory_file("stdout");
  runner::ToolOutput output;
  if (missing == MissingStream::stdin_closed) {
    const toolkit::UniqueFd err = memory_file("stderr");
    output.wait_status = spawn_and_wait(command, -1, out.get(), err.get());
    output.stderr_bytes = whole_memory_file(err);
  } else {
    int ends[2];
    toolkit::checked_call(::pipe2(ends, O_CLOEXEC), "pipe2");
    toolkit::UniqueFd reader(ends[0]);
    const toolkit::UniqueFd writer(ends[1]), in = payload_file(command);
    reader.reset();  // gone before the tool starts
    // stderr_bytes stays empty on this path, as nothing can read the pipe.
    output.wait_status = spawn_and_wait(command, in.get(), out.get(), writer.get());
  }
  output.stdout_bytes = whole_memory_file(out);
  return output;
}

runner::ToolOutput run_with_file_size_limit(const runner::ToolCommand& command, std::size_t max_file_size) {
  // The helper takes the limit, then the program and its arguments: a limit of 4096 on vesk
  // --version gives 4096, vesk, --version.
  std::vector<std::string> arguments{std::to_string(max_file_size), command.program().native()};
  arguments.insert(arguments.end(), command.args().begin(), command.args().end());
  return run(command.with_program(fs::path(VC_TEST_BIN_DIR) / "vc_file_size_limit", arguments));
}

Started::Started(const runner::ToolCommand& command) : child_(command, kFailure) {
  // Closes when the constructor returns, which gives the tool its end of input.
  const toolkit::UniqueFd in = child_.take_stdin();
  toolkit::write_all_or_throw(in.get(), command.payload_bytes().value_or(""), "write the payload");
  stdout_ = child_.take_stdout();
  stderr_ = child_.take_stderr();
}

std::optional<int> Started::wait_within(std::chrono::seconds limit) {
  const bool exited = child_.exited_by(std::chrono::steady_clock::now() + limit, kFailure);
  // Runs on both paths, so a late tool is ended before the result is absent. Its status would then
  // tell of that ending, so it is dropped.
  const int status = child_.end(kFailure);
  if (!exited) return std::nullopt;
  return status;
}

int Started::kill() { return child_.end(kFailure); }

}  // namespace vesk_test
