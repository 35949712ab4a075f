/*
 * Runs the robustness suite's generated case as a child process, several times, and turns the pace
 * it prints about itself into medians and a markdown table. measure_generated starts each run
 * through run_case_once, which captures the output and has parse_generated_pace find the figures
 * in it. Everything gathers in one GeneratedOverhead, which generated_ratio and print_generated
 * only read. Failure has two grades: a run without figures ends the measurement and sets problem,
 * while a run that has figures but exits badly is kept and counted.
 */
#include "bench/generated_overhead.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "bench/child_process.h"
#include "bench/sample_stats.h"
#include "toolkit/exec_vectors.h"
#include "toolkit/pipe.h"
#include "toolkit/spawn.h"
#include "toolkit/number_text.h"

namespace bench {

namespace {

using toolkit::number_text;

// Returns only when every write end of the pipe is closed, so the caller must have dropped its
// own. A read interrupted by a signal is tried again and loses nothing.
std::string read_to_end(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "read");
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The pace and the exit are kept apart because a case can report its figures and still fail.
struct CaseRun {
  GeneratedPace pace;
  int wait_status = 0;
};

CaseRun run_case_once(const std::filesystem::path& suite, const std::filesystem::path& project_root,
                      unsigned homes) {
  const std::optional<std::vector<std::string>> arguments = toolkit::argument_vector(
      suite.native(), {"--exact", std::string(kGeneratedCase), "--report-tool-time"});
  const std::optional<std::vector<std::string>> environment =
      toolkit::environment_with({{"VESK_ROBUSTNESS_EXPLORE", std::to_string(homes)}});
  if (!arguments || !environment) throw std::runtime_error("cannot build the robustness suite's command line");
  const toolkit::CStringVector argv(*arguments);
  const toolkit::CStringVector envp(*environment);

  // Standard output and error share one pipe, so the pace line is found whichever of them it is
  // printed on.
  toolkit::Pipe output = toolkit::make_pipe();
  toolkit::SpawnActions actions;
  actions.open_null(STDIN_FILENO);
  actions.dup_to(output.write.get(), STDOUT_FILENO);
  actions.dup_to(output.write.get(), STDERR_FILENO);
  actions.chdir(project_root.native());
  const toolkit::SpawnAttributes attributes;
  const pid_t pid = toolkit::spawn(suite.native(), actions, &attributes, argv.data(), envp.data());
  // Without this the parent would hold a write end itself, and read_to_end would wait for ever
  // after the child had gone.
  output.write.reset();
  // Read before waiting: a child with more output than the pipe holds blocks until someone reads,
  // and would never exit.
  const std::string text = read_to_end(output.read.get());
  const int status = toolkit::wait_for_exit(pid);

  const std::optional<GeneratedPace> pace = parse_generated_pace(text);
  // The child's end goes into the message, since a crash before the pace line would otherwise look
  // like a change of its wording.
  if (!pace) throw std::runtime_error("the generated case reported no pace (" + describe_status(status) + ")");
  return CaseRun{*pace, status};
}

}  // namespace

// The case's name followed by a colon may also appear in other lines, so each occurrence is tried
// in turn and the first whose remainder parses wins. For "NAME: 100 homes and 236 turns" the
// parser is given the text from "100" on.
std::optional<GeneratedPace> parse_generated_pace(std::string_view output) {
  const std::string head = std::string(kGeneratedCase) + ": ";
  for (std::size_t at = output.find(head); at != std::string_view::npos; at = output.find(head, at + 1)) {
    if (auto pace = robustness::parse_pace_text(output.substr(at + head.size()))) return pace;
  }
  return std::nullopt;
}

// Takes the ratio within each run first and the median after, so a slow spell of the machine
// weighs on both sides of the same ratio. Ratios of 0.5, 2.0 and 0.6 give 0.6.
std::optional<double> generated_ratio(const GeneratedOverhead& overhead) {
  if (!overhead.problem.empty() || overhead.runs.empty()) return std::nullopt;
  std::vector<double> ratios;
  for (const GeneratedPace& pace : overhead.runs) ratios.push_back(pace.around_over_tool().value_or(0));
  return summarise(ratios).median;
}

GeneratedOverhead measure_generated(const std::filesystem::path& suite, const std::filesystem::path& project_root,
                                    std::size_t runs, unsigned homes) {
  GeneratedOverhead overhead;
  overhead.homes_asked = homes;
  try {
    // Its figures are dropped, but an exception here already ends the measurement, before any
    // timed run.
    run_case_once(suite, project_root, homes);  // warm-up: page cache, dynamic loader
    for (std::size_t i = 0; i < runs; ++i) {
      const CaseRun run = run_case_once(suite, project_root, homes);
      // Stored before the exit is judged, so a failing run counts in the medians as well as in
      // failing_runs.
      overhead.runs.push_back(run.pace);
      if (!WIFEXITED(run.wait_status) || WEXITSTATUS(run.wait_status) != 0) {
        ++overhead.failing_runs;
        overhead.last_status = describe_status(run.wait_status);
      }
    }
  } catch (const std::exception& e) {
    // Runs gathered before the exception stay in the list, yet generated_ratio gives nothing once
    // problem is set, so no table rests on a partial set.
    overhead.problem = e.what();
  }
  return overhead;
}

void print_generated(std::ostream& out, const GeneratedOverhead& overhead) {
  // The heading and the row's first cell are written before the outcome is known; either branch
  // below must then add exactly seven cells.
  out << "The generated case, `version_changelog_robustness --exact " << kGeneratedCase
      << " --report-tool-time` with `VESK_ROBUSTNESS_EXPLORE=" << overhead.homes_asked
      << "`, from the project root; its exploration's wall time and the time of its tool runs as it reports "
         "them, per turn (one tool run); a turn on a standard input held open, whose tool time is the tool's own "
         "time-out on it, is left out of both.\n\n"
      << "| generated homes | runs | turns a run | homes/s | turns/s | around each turn ms | tool ms a turn | "
         "around ÷ tool |\n|---|---:|---:|---:|---:|---:|---:|---:|\n| `"
      << kGeneratedCase << "` | ";
  const std::optional<double> ratio = generated_ratio(overhead);
  if (!ratio) {
    out << "– | – | – | – | – | – | failed |\n\n";
    return;
  }
  // One value per run for each column. A run of 100 homes and 236 turns in 1.975 s gives 50.6
  // homes/s and 119.5 turns/s; a wall time of 0 gives a rate of 0 and no division.
  std::vector<double> turns, homes_rate, turns_rate, around, tool;
  for (const GeneratedPace& pace : overhead.runs) {
    turns.push_back(static_cast<double>(pace.turns));
    homes_rate.push_back(pace.wall_seconds > 0 ? static_cast<double>(pace.homes) / pace.wall_seconds : 0);
    turns_rate.push_back(pace.wall_seconds > 0 ? static_cast<double>(pace.turns) / pace.wall_seconds : 0);
    around.push_back(pace.around_ms_a_turn());
    tool.push_back(pace.tool_ms_a_turn());
  }
  // Each column has its own median, so the cells may come from different runs, and the last need
  // not equal the quotient of the two before it.
  out << overhead.runs.size() << " | " << number_text("%.0f", summarise(turns).median) << " | "
      << number_text("%.1f", summarise(homes_rate).median) << " | " << number_text("%.1f", summarise(turns_rate).median)
      << " | " << number_text("%.2f", summarise(around).median) << " | " << number_text("%.2f", summarise(tool).median)
      << " | " << number_text("%.2f×", *ratio) << " |\n\n";
  if (overhead.failing_runs > 0) {
    out << "Note: " << overhead.failing_runs << " runs of the generated case did not pass (" << overhead.last_status
        << ").\n\n";
  }
}

}  // namespace bench
