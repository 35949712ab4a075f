// The broken-tool matrix: runs the suite against every broken tool of the
// table, a few at a time, and holds each run against its row. Prints one line
// per row (details under a failed one), then `matrix: N passed, M failed`;
// exits 1 when a row failed. `--markdown` prints the coverage table instead.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "suite/failure.h"
#include "tests/matrix/broken_tool.h"
#include "tests/matrix/coverage_markdown.h"
#include "tests/matrix/row_run.h"
#include "tests/matrix/row_verdict.h"

namespace {

struct Options {
  matrix::MatrixPaths paths;
  unsigned jobs = 4;
  bool markdown = false;
  std::vector<std::string> filters;
};

std::vector<const matrix::BrokenTool*> selected_rows(const std::vector<std::string>& filters) {
  std::vector<const matrix::BrokenTool*> rows;
  for (const matrix::BrokenTool& row : matrix::broken_tools()) {
    bool wanted = filters.empty();
    for (const std::string& filter : filters) wanted = wanted || row.name.find(filter) != std::string_view::npos;
    if (wanted) rows.push_back(&row);
  }
  return rows;
}

std::vector<std::string> check_row(const Options& options, const std::vector<std::string>& scenarios,
                                   const matrix::BrokenTool& row) {
  try {
    return matrix::row_differences(row, scenarios, matrix::run_suite(options.paths, row));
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

int run_matrix(const Options& options) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> scenarios;
  try {
    scenarios = matrix::list_scenarios(options.paths);
  } catch (const suite::Failure& failure) {
    std::cerr << "matrix: " << failure.message() << '\n';
    return 2;
  }
  const std::vector<const matrix::BrokenTool*> rows = selected_rows(options.filters);
  RowPrinter printer(rows);
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < std::max(1u, options.jobs); ++i) {
    workers.emplace_back([&] {
      for (std::size_t index = next++; index < rows.size(); index = next++) {
        printer.finished(index, check_row(options, scenarios, *rows[index]));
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
  CLI::App app{"Runs the suite against each broken tool and checks that exactly the expected scenarios fail."};
  app.add_option("--suite", options.paths.suite, "the suite's executable (version_changelog)");
  app.add_option("--vesk", options.paths.vesk, "the real vesk the broken tools wrap");
  app.add_option("--tools", options.paths.tools, "the broken tools' directory");
  app.add_option("--jobs", options.jobs, "rows run at once")->check(CLI::PositiveNumber);
  app.add_flag("--markdown", options.markdown, "print the coverage table as markdown and exit");
  app.add_option("ROW", options.filters, "run only the rows whose name contains one of these");
  CLI11_PARSE(app, argc, argv);

  if (options.markdown) {
    std::cout << matrix::coverage_markdown(matrix::broken_tools());
    return 0;
  }
  if (options.paths.suite.empty() || options.paths.vesk.empty() || options.paths.tools.empty()) {
    std::cerr << "matrix: --suite, --vesk and --tools are required\n";
    return 2;
  }
  try {
    return run_matrix(options);
  } catch (const std::exception& e) {
    std::cerr << "matrix: " << e.what() << '\n';
    return 2;
  }
}
