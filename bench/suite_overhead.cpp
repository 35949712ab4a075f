/*
 * Times a whole suite run from outside and pairs the result with the tool time the suite prints. A
 * run spawns the program with stdout and stderr on one pipe, drains that pipe to its end, reaps
 * the child and then searches the collected text for the tool time. The repeated measurement
 * discards one run, then appends to three vectors in step, so index i in each belongs to the same
 * run. An exception ends the measurement and becomes its problem text.
 */
#include "bench/suite_overhead.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <system_error>

#include "bench/child_process.h"
#include "toolkit/pipe.h"
#include "toolkit/spawn.h"

extern char** environ;

namespace bench {

namespace {

std::string read_to_end(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "read");
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<ToolTime> parse_tool_time(std::string_view output) {
  static const std::regex line(R"(tool time: ([0-9]+(?:\.[0-9]+)?) s of ([0-9]+(?:\.[0-9]+)?) s)");
  std::match_results<std::string_view::const_iterator> match;
  // The line may stand anywhere in the output, and the first match counts: "tool time: 1.5 s of 3
  // s" gives 1.5 and 3.
  if (!std::regex_search(output.begin(), output.end(), match, line)) return std::nullopt;
  return ToolTime{std::stod(match[1].str()), std::stod(match[2].str())};
}

SuiteRun run_suite_once(const std::filesystem::path& suite, const std::filesystem::path& project_root) {
  std::string program = suite.native();
  std::string flag = "--report-tool-time";
  char* argv[] = {program.data(), flag.data(), nullptr};

  toolkit::Pipe output = toolkit::make_pipe();
  toolkit::SpawnActions actions;
  actions.open_null(STDIN_FILENO);
  actions.dup_to(output.write.get(), STDOUT_FILENO);
  actions.dup_to(output.write.get(), STDERR_FILENO);
  actions.chdir(project_root.native());
  const toolkit::SpawnAttributes attributes;

  auto start = std::chrono::steady_clock::now();
  pid_t pid = toolkit::spawn(program, actions, &attributes, argv, environ);
  // While this process holds a write end, the pipe never reaches end of file and the read below
  // would not return.
  output.write.reset();
  // Reading comes before waiting: a child that fills the pipe blocks until someone drains it, and
  // so would never exit.
  std::string text = read_to_end(output.read.get());
  int status = toolkit::wait_for_exit(pid);
  auto end = std::chrono::steady_clock::now();

  std::optional<ToolTime> reported = parse_tool_time(text);
  if (!reported) throw std::runtime_error("the suite printed no tool time (" + describe_status(status) + ")");
  return SuiteRun{std::chrono::duration<double>(end - start).count(), *reported, status};
}

SuiteOverhead measure_suite(const std::filesystem::path& suite, const std::filesystem::path& project_root,
                            std::size_t runs) {
  SuiteOverhead overhead;
  try {
    run_suite_once(suite, project_root);  // warm-up: page cache, dynamic loader
    for (std::size_t i = 0; i < runs; ++i) {
      SuiteRun run = run_suite_once(suite, project_root);
      overhead.wall_seconds.push_back(run.wall_seconds);
      overhead.tool_seconds.push_back(run.reported.tool_seconds);
      overhead.reported_wall_seconds.push_back(run.reported.wall_seconds);
      // A failing run keeps its times in the vectors. A run ended by a signal counts as failing
      // too, since WIFEXITED is false for it.
      if (!WIFEXITED(run.wait_status) || WEXITSTATUS(run.wait_status) != 0) {
        ++overhead.failing_runs;
        overhead.last_status = describe_status(run.wait_status);
      }
    }
  } catch (const std::exception& e) {
    overhead.problem = e.what();
  }
  return overhead;
}

}  // namespace bench
