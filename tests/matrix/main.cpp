// The broken-tool matrix: runs the suites against every broken tool of the
// tables, a few at a time, and holds each run against its row. Prints one
// line per row (details under a failed one), then `matrix: N passed, M
// failed`; exits 1 when a row failed. `--markdown` prints the coverage table
// of the sixteen instead, `--robustness-markdown` that of the robustness
// suite, `--cases-markdown` the robustness suite's table of cases. Without
// options it runs everything from the build: the suites and both vesks
// beside itself, the broken tools of the source tree.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "robustness/case_summaries.h"
#include "toolkit/failure.h"
#include "tests/matrix/broken_tool.h"
#include "tests/matrix/cases_markdown.h"
#include "tests/matrix/coverage_markdown.h"
#include "tests/matrix/row_run.h"
#include "tests/matrix/row_verdict.h"

namespace {

struct Options {
  matrix::MatrixPaths paths;
  unsigned jobs = 4;
  bool markdown = false;
  bool robustness_markdown = false;
  bool cases_markdown = false;
  std::vector<std::string> filters;
};

// The registered names of each suite.
struct Registries {
  std::vector<std::string> scenarios;  // the sixteen
  std::vector<std::string> cases;      // the robustness suite's; empty when it is not given
};

// The programs the build puts beside the matrix, and the source tree's tools.
matrix::MatrixPaths default_paths() {
  std::error_code error;
  const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path dir = error ? std::filesystem::path() : own.parent_path();
  return {dir / "version_changelog", dir / "version_changelog_robustness", dir / "vesk", dir / "vesk_faulty",
          VC_BROKEN_TOOLS_DIR};
}

bool robustness(const matrix::BrokenTool& row) { return row.target == matrix::TargetSuite::robustness; }

// The robustness suite's rows only when that suite is given.
std::vector<const matrix::BrokenTool*> selected_rows(const Options& options) {
  const std::vector<std::string>& filters = options.filters;
  std::vector<const std::vector<matrix::BrokenTool>*> tables{&matrix::broken_tools()};
  if (!options.paths.robustness_suite.empty()) tables.push_back(&matrix::robustness_tools());
  std::vector<const matrix::BrokenTool*> rows;
  for (const auto* table : tables) {
    for (const matrix::BrokenTool& row : *table) {
      bool wanted = filters.empty();
      for (const std::string& filter : filters) wanted = wanted || row.name.find(filter) != std::string_view::npos;
      if (wanted) rows.push_back(&row);
    }
  }
  return rows;
}

std::vector<std::string> robustness_row_check(const Options& options, const Registries& registries,
                                              const matrix::BrokenTool& row) {
  const matrix::SuiteRun sixteen = matrix::run_suite(options.paths.suite, options.paths, row);
  const std::vector<std::string> cases = matrix::cases_to_run(row, registries.cases);
  // With none of its cases registered there is nothing to run; the verdict
  // names each missing case.
  const matrix::SuiteRun run = cases.empty() && !row.benign()
                                   ? matrix::SuiteRun{1, {}}
                                   : matrix::run_suite(options.paths.robustness_suite, options.paths, row,
                                                       row.benign() ? std::vector<std::string>{} : cases);
  return matrix::robustness_row_differences(row, registries.scenarios, sixteen, registries.cases, run);
}

std::vector<std::string> check_row(const Options& options, const Registries& registries,
                                   const matrix::BrokenTool& row) {
  try {
    if (robustness(row)) return robustness_row_check(options, registries, row);
    const matrix::SuiteRun run = matrix::run_suite(options.paths.suite, options.paths, row);
    return matrix::row_differences(row, registries.scenarios, run);
  } catch (const std::exception& e) {
    return {e.what()};
  }
}

// Prints finished rows in table order, as soon as every row before them is
// done too.
class RowPrinter {
 public:
  explicit RowPrinter(const std::vector<const matrix::BrokenTool*>& rows)
      : rows_(rows), results_(rows.size()), done_(rows.size(), false) {}

  void finished(std::size_t index, std::vector<std::string> differences) {
    std::lock_guard lock(mutex_);
    results_[index] = std::move(differences);
    done_[index] = true;
    for (; printed_ < rows_.size() && done_[printed_]; ++printed_) print(printed_);
  }

  std::size_t failed() const {
    std::size_t count = 0;
    for (const auto& differences : results_) count += !differences.empty();
    return count;
  }

 private:
  void print(std::size_t index) const {
    const std::vector<std::string>& differences = results_[index];
    std::cout << "row " << rows_[index]->name << " ... " << (differences.empty() ? "ok" : "FAILED") << '\n';
    for (const std::string& difference : differences) std::cout << "    " << difference << '\n';
    std::cout << std::flush;
  }

  const std::vector<const matrix::BrokenTool*>& rows_;
  std::vector<std::vector<std::string>> results_;
  std::vector<bool> done_;
  std::size_t printed_ = 0;
  std::mutex mutex_;
};

// Row indices in the order they are started: the robustness rows, which
// take longest, first, so that the short ones fill in around them.
std::vector<std::size_t> start_order(const std::vector<const matrix::BrokenTool*>& rows) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return robustness(*rows[i]); });
  return order;
}

int run_matrix(const Options& options) {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<const matrix::BrokenTool*> rows = selected_rows(options);
  Registries registries;
  try {
    registries.scenarios = matrix::list_scenarios(options.paths.suite);
    if (!options.paths.robustness_suite.empty()) registries.cases = matrix::list_scenarios(options.paths.robustness_suite);
  } catch (const toolkit::Failure& failure) {
    std::cerr << "matrix: " << failure.message() << '\n';
    return 2;
  }
  RowPrinter printer(rows);
  const std::vector<std::size_t> order = start_order(rows);
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < std::max(1u, options.jobs); ++i) {
    workers.emplace_back([&] {
      for (std::size_t k = next++; k < order.size(); k = next++) {
        printer.finished(order[k], check_row(options, registries, *rows[order[k]]));
      }
    });
  }
  workers.clear();  // joins

  const std::size_t failed = printer.failed();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char elapsed[64];
  std::snprintf(elapsed, sizeof elapsed, "%.1f", seconds);
  std::cout << "\nfinished in " << elapsed << " s with " << options.jobs << " jobs\n";
  std::cout << "matrix: " << rows.size() - failed << " passed, " << failed << " failed\n" << std::flush;
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.paths = default_paths();
  CLI::App app{"Runs the suites against each broken tool and checks that exactly the expected cases fail."};
  app.add_option("--suite", options.paths.suite, "the sixteen's executable (version_changelog)")->capture_default_str();
  app.add_option("--robustness-suite", options.paths.robustness_suite,
                 "the robustness suite's executable (version_changelog_robustness); empty: its rows are not run")
      ->capture_default_str();
  app.add_option("--vesk", options.paths.vesk, "the real vesk the broken tools wrap")->capture_default_str();
  app.add_option("--faulty-vesk", options.paths.faulty_vesk, "the test build of vesk with the fault switch")
      ->capture_default_str();
  app.add_option("--tools", options.paths.tools, "the broken tools' directory")->capture_default_str();
  app.add_option("--jobs", options.jobs, "rows run at once")->check(CLI::PositiveNumber)->capture_default_str();
  auto* markdown =
      app.add_flag("--markdown", options.markdown, "print the sixteen's coverage table as markdown and exit");
  auto* robustness_markdown =
      app.add_flag("--robustness-markdown", options.robustness_markdown,
                   "print the robustness suite's coverage table as markdown and exit")
          ->excludes(markdown);
  app.add_flag("--cases-markdown", options.cases_markdown,
               "print the robustness suite's cases, with what each proves, as markdown and exit")
      ->excludes(markdown)
      ->excludes(robustness_markdown);
  app.add_option("ROW", options.filters, "run only the rows whose name contains one of these");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end well; any other parse error is a bad command
    // line, which is 2 here as in the suites, not CLI11's own numbers.
    return app.exit(e) == 0 ? 0 : 2;
  }

  if (options.cases_markdown) {
    try {
      std::cout << matrix::cases_markdown(robustness::kCaseSummaries,
                                          matrix::list_scenarios(options.paths.robustness_suite));
    } catch (const std::exception& e) {
      std::cerr << "matrix: " << e.what() << '\n';
      return 2;
    }
    return 0;
  }
  if (options.markdown || options.robustness_markdown) {
    // The counts the suites' registries give, not a number written here.
    matrix::RegistryCounts counts;
    try {
      counts.scenarios = matrix::list_scenarios(options.paths.suite).size();
      if (options.robustness_markdown) {
        counts.robustness_cases = matrix::list_scenarios(options.paths.robustness_suite).size();
      }
    } catch (const std::exception& e) {
      std::cerr << "matrix: " << e.what() << '\n';
      return 2;
    }
    std::cout << matrix::coverage_markdown(options.markdown ? matrix::broken_tools() : matrix::robustness_tools(),
                                           counts);
    return 0;
  }
  if (options.paths.suite.empty() || options.paths.vesk.empty() || options.paths.tools.empty()) {
    std::cerr << "matrix: --suite, --vesk and --tools must not be empty\n";
    return 2;
  }
  if (!options.paths.robustness_suite.empty() && options.paths.faulty_vesk.empty()) {
    std::cerr << "matrix: --robustness-suite needs --faulty-vesk\n";
    return 2;
  }
  try {
    return run_matrix(options);
  } catch (const std::exception& e) {
    std::cerr << "matrix: " << e.what() << '\n';
    return 2;
  }
}
