// vesk_bench: vesk's latency against the floor of a bare static process and
// against the limit of each hook-idle path (a static C program doing only
// that path's unavoidable work), its growth with the number of perches, and
// the suite's time against its tool runs. Prints one markdown report on
// standard output; progress goes to standard error. Run it from the project
// root (the suite reads a reference file relative to it):
//
//   build/bin/vesk_bench [--budget SECONDS] [--suite-runs N] ...
//
// A driver of its own rather than Google Benchmark: every run needs an
// untimed set-up (a fresh sentinel, no spool), and the figures must be
// interleaved run by run so that their ratios hold on a busy machine.

#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "bench/bench_home.h"
#include "bench/figure.h"
#include "bench/generated_overhead.h"
#include "bench/hook_paths.h"
#include "bench/machine_info.h"
#include "bench/program_copies.h"
#include "bench/report.h"
#include "bench/schedule.h"
#include "bench/suite_overhead.h"
#include "fixtures/sentinel.h"
#include "toolkit/failure.h"
#include "runner/run.h"
#include "tool/run.h"
#include "tool/commands.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  bench::ScheduleOptions schedule;
  std::size_t suite_runs = 7;
  std::size_t generated_runs = 5;
  std::vector<std::size_t> perch_counts{1, 100, 1000, 10000};
  fs::path project_root = ".";
};

fs::path own_directory() { return fs::read_symlink("/proc/self/exe").parent_path(); }

runner::ToolCommand version_remind(const fs::path& program, const fs::path& home) {
  runner::ToolCommand command = tool::version_remind_command(home, bench::kOldVersion);
  // What the suite's environment guard gives the rollback scenario.
  command.env("CLAUDE_PLUGIN_ROOT", home).env("TAV_OVERRIDE_PKG_VERSION", bench::kOwnVersion);
  return command.with_program(program, command.args());
}

std::string validate_version_remind(const fs::path& program, const fs::path& home) {
  fixtures::write_sentinel(home, bench::kOwnVersion);
  runner::ToolOutput output = tool::run(version_remind(program, home), "vesk version-remind subprocess");
  if (!output.success()) return "version-remind ended with " + output.status_text() + ": " + output.stderr_text();
  std::optional<std::string> sentinel = fixtures::read_sentinel(home);
  if (!sentinel || sentinel->find("\"version\":\"1.10.9\"") == std::string::npos) {
    return "version-remind did not record 1.10.9";
  }
  return "";
}

// One hook-idle path taken by `program` in `home`, with the path's set-up
// before each run, checked once with the suite's runner.
bench::Figure path_figure(std::string name, bench::Role role, const fs::path& program, const bench::BenchHome& home,
                          const bench::HookPath& path) {
  const runner::ToolCommand command = home.hook_idle_as(program);
  bench::Figure figure{std::move(name), role, std::string(path.name), home.perches(),
                       [&home, &path] { path.set_up(home); }, bench::PreparedSpawn(command), "", {}};
  figure.problem = home.validate(path, command);
  return figure;
}

bench::Figure hook_figure(const fs::path& vesk, const bench::BenchHome& home, const bench::HookPath& path) {
  return path_figure(std::string(path.name), bench::Role::tool, vesk, home, path);
}

// The path's limit in the same home, with the same set-up before each run.
bench::Figure limit_figure(bench::ProgramCopies& copies, const bench::BenchHome& home, const bench::HookPath& path) {
  const fs::path program = copies.of(own_directory() / path.limit);
  return path_figure("limit: `" + program.filename().string() + "`", bench::Role::limit, program, home, path);
}

// The plain Python hook on the path, in the same home with the same set-up.
bench::Figure python_figure(const fs::path& script, const bench::BenchHome& home, const bench::HookPath& path) {
  const runner::ToolCommand like = home.hook_idle();
  std::vector<std::string> args{script.string()};
  args.insert(args.end(), like.args().begin(), like.args().end());
  const runner::ToolCommand command = like.with_program(VC_PYTHON3, std::move(args));
  bench::Figure figure{"plain Python hook: " + std::string(path.name), bench::Role::python, std::string(path.name),
                       home.perches(), [&home, &path] { path.set_up(home); }, bench::PreparedSpawn(command), "", {}};
  figure.problem = home.validate(path, command);
  return figure;
}

// A program that does no work, started exactly like the tool.
bench::Figure reference_figure(bench::ProgramCopies& copies, const std::string& program, const std::string& what,
                               bench::Role role, const bench::BenchHome& home) {
  return bench::Figure{what + ": `" + program + "`", role, "", 0, {},
                       bench::PreparedSpawn(home.hook_idle_as(copies.of(own_directory() / program))), "", {}};
}

// Progress on standard error, each step with the time since the start.
class Progress {
 public:
  void step(const std::string& what) const {
    std::cerr << "vesk_bench: [" << static_cast<int>(elapsed()) << " s] " << what << '\n';
  }
  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::vector<std::unique_ptr<bench::BenchHome>> make_homes(const std::vector<std::size_t>& counts,
                                                          const Progress& progress) {
  std::vector<std::unique_ptr<bench::BenchHome>> homes;
  for (std::size_t n : counts) {
    progress.step("writing " + std::to_string(n) + " perches");
    homes.push_back(std::make_unique<bench::BenchHome>(n));
  }
  return homes;
}

int run(const Options& options, const std::string& command_line) {
  Progress progress;
  bench::BenchResults results;
  results.machine = bench::machine_info();
  results.build_type = VC_BUILD_TYPE;
  results.command = command_line;
  results.perch_counts = options.perch_counts;

  std::vector<std::unique_ptr<bench::BenchHome>> homes = make_homes(options.perch_counts, progress);
  bool all_last = true;
  for (const auto& home : homes) {
    if (!home->self_last_in_directory_order()) {
      all_last = false;
      results.notes.push_back("with " + std::to_string(home->perches()) +
                              " perches the session's perch is last in name order but not in directory order");
    }
  }
  if (all_last) results.notes.push_back("in every home the session's perch is the last entry in directory order "
                                        "and in name order");
  bench::BenchHome remind_home(0);

  progress.step("checking each path and its limit once with the suite's runner");
  const bench::BenchHome& first = *homes.front();
  bench::ProgramCopies copies;
  const fs::path vesk = copies.of(tool::tool_command().program());
  results.figures.push_back(reference_figure(copies, "bench_floor", "floor, static C", bench::Role::floor, first));
  results.figures.push_back(
      reference_figure(copies, "bench_cxx_floor", "C++ floor, dynamic", bench::Role::reference, first));
  results.figures.push_back(
      reference_figure(copies, "bench_cxx_runtime", "C++ with iostream, dynamic", bench::Role::reference, first));
  const fs::path python_hook = options.project_root / "bench" / "plain_python_hook.py";
  for (const bench::HookPath& path : bench::hook_paths()) {
    for (const auto& home : homes) {
      results.figures.push_back(hook_figure(vesk, *home, path));
      results.figures.push_back(limit_figure(copies, *home, path));
      // Python at the first perch count only: each of its runs costs as
      // much as a hundred of the tool's.
      if (home == homes.front()) results.figures.push_back(python_figure(python_hook, *home, path));
    }
  }
  bench::Figure remind{"version-remind 1.10.9", bench::Role::tool, "", 0,
                       [&remind_home] { fixtures::write_sentinel(remind_home.path(), bench::kOwnVersion); },
                       bench::PreparedSpawn(version_remind(vesk, remind_home.path())), "", {}};
  remind.problem = validate_version_remind(vesk, remind_home.path());
  results.figures.push_back(std::move(remind));

  progress.step("timing " + std::to_string(results.figures.size()) + " figures for " +
                std::to_string(static_cast<int>(options.schedule.budget_seconds + 0.5)) +
                " s, after a warm-up of a few seconds");
  bench::run_interleaved(results.figures, options.schedule);

  progress.step("running the suite " + std::to_string(options.suite_runs) + " times");
  results.suite = bench::measure_suite(own_directory() / "version_changelog", options.project_root,
                                       options.suite_runs);
  progress.step("running the generated case " + std::to_string(options.generated_runs) + " times");
  results.generated = bench::measure_generated(own_directory() / "version_changelog_robustness",
                                               options.project_root, options.generated_runs);

  // Removing 10,000 perches takes seconds; the whole run counts it.
  progress.step("removing the homes");
  for (bench::Figure& figure : results.figures) figure.prepare = nullptr;  // it refers to its home
  homes.clear();

  results.total_seconds = progress.elapsed();
  progress.step("done");
  bench::print_report(std::cout, results);
  return 0;
}

std::string joined(int argc, char** argv) {
  std::string text = "vesk_bench";
  for (int i = 1; i < argc; ++i) text += std::string(" ") + argv[i];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"vesk's latency, its growth with the perch count, and the suite's overhead"};
  app.add_option("--budget", options.schedule.budget_seconds, "seconds for all timed runs together")
      ->capture_default_str();
  app.add_option("--max-runs", options.schedule.max_runs, "most runs of one figure")->capture_default_str();
  app.add_option("--min-runs", options.schedule.min_runs, "fewest runs of one figure")->capture_default_str();
  app.add_option("--suite-runs", options.suite_runs, "runs of the whole suite")->capture_default_str();
  app.add_option("--generated-runs", options.generated_runs, "runs of the generated case")->capture_default_str();
  app.add_option("--perches", options.perch_counts, "perch counts; the first is the base of the growth")
      ->capture_default_str();
  app.add_option("--project-root", options.project_root, "where the suite runs from")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  try {
    return run(options, joined(argc, argv));
  } catch (const toolkit::Failure& failure) {
    std::cerr << "vesk_bench: " << failure.message() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "vesk_bench: " << e.what() << '\n';
  }
  return 1;
}
