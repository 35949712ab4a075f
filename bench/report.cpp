/*
 * Turns the measured results into markdown tables, written section by section straight to the
 * stream. print_report first works out what several sections share, the floor's median and the
 * growth table, and hands them down. Ratios are medians over medians, and a figure that failed or
 * was not measured travels as an empty optional until a printer shows it as a dash, "failed" or
 * "not measured". The goal rows take their values from the same helpers as the tables above them,
 * so the two can't disagree.
 */
#include "bench/report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>

#include "bench/hook_paths.h"
#include "bench/sample_stats.h"
#include "toolkit/number_text.h"

namespace bench {

namespace {

using toolkit::number_text;

// Takes seconds and prints milliseconds: 0.0042 gives 4.200, while 0.25 gives 250.0, as three
// decimals say nothing useful from 10 ms up.
std::string ms(double seconds) { return number_text(seconds < 0.01 ? "%.3f" : "%.1f", seconds * 1000); }
std::string times(double ratio) { return number_text(ratio < 10 ? "%.2f×" : "%.0f×", ratio); }

std::string grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so an inserted comma never shifts a position still to come: 1234567
  // becomes 1234,567 at i = 4, then 1,234,567 at i = 1. The index is signed because a number of
  // one or two digits starts below zero and must skip the loop.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

std::optional<double> median_of(const Figure& figure) {
  // A figure with a problem has no median even if some samples were taken before it failed, so no
  // ratio is built on a partial run.
  if (!figure.problem.empty() || figure.samples.empty()) return std::nullopt;
  return summarise(figure.samples).median;
}

// The limit measured for a tool (or Python) figure: the same path and perch count.
const Figure* limit_of(const std::vector<Figure>& figures, const Figure& tool) {
  // Floor and limit figures have no limit of their own, and a figure without a path can't be
  // paired with one; their × limit column shows a dash.
  if ((tool.role != Role::tool && tool.role != Role::python) || tool.path.empty()) return nullptr;
  for (const Figure& f : figures) {
    if (f.role == Role::limit && f.path == tool.path && f.perches == tool.perches) return &f;
  }
  return nullptr;
}

// A tool figure's median over its limit's median.
std::optional<double> over_limit(const std::vector<Figure>& figures, const Figure& tool) {
  const Figure* limit = limit_of(figures, tool);
  if (limit == nullptr) return std::nullopt;
  const std::optional<double> t = median_of(tool), l = median_of(*limit);
  // Either side may have failed, and a zero limit would make the ratio infinite, so these cases
  // give no value.
  if (!t || !l || *l <= 0) return std::nullopt;
  return *t / *l;
}

const Figure* figure_of(const std::vector<Figure>& figures, Role role, std::string_view path, std::size_t perches) {
  for (const Figure& f : figures) {
    if (f.role == role && f.path == path && f.perches == perches) return &f;
  }
  return nullptr;
}

// Matches Figure::path against HookPath::name, so the two must be spelled alike or the goal reads
// "not measured".
const Figure* tool_figure(const std::vector<Figure>& figures, const HookPath& path, std::size_t perches) {
  return figure_of(figures, Role::tool, path.name, perches);
}

// Median of each hook-idle figure of the tool, by path name (in the order
// measured) and perch count.
using Growth = std::vector<std::pair<std::string, std::map<std::size_t, double>>>;

Growth growth_of(const std::vector<Figure>& figures) {
  Growth growth;
  for (const Figure& f : figures) {
    // A perch count of 0 marks a figure that does not depend on perches, shown as a dash in the
    // figures table; it has no growth.
    if (f.perches == 0 || f.role != Role::tool) continue;
    auto path = std::find_if(growth.begin(), growth.end(), [&](const auto& g) { return g.first == f.name; });
    // insert returns the new element's position, so path stays valid even when the vector has
    // moved its storage. A path whose runs all failed still gets an entry, with an empty map, and
    // the printers skip it.
    if (path == growth.end()) path = growth.insert(growth.end(), {f.name, {}});
    if (auto m = median_of(f)) path->second[f.perches] = *m;
  }
  return growth;
}

void print_header(std::ostream& out, const BenchResults& r) {
  out << "## vesk benchmark\n\n"
      << r.machine.date << " · ";
  if (r.machine.usable_cores > 0 && r.machine.usable_cores < r.machine.cores) {
    out << r.machine.usable_cores << " of " << r.machine.cores << " cores";
  } else {
    out << r.machine.cores << " cores";
  }
  if (!r.machine.cpu_model.empty()) out << " (" << r.machine.cpu_model << ")";
  out << " · Linux " << r.machine.kernel;
  if (!r.machine.load.empty()) out << " · load " << r.machine.load;
  out << " · " << r.build_type << " · `" << r.command << "`\n\n"
      << "Wall time from posix_spawn to waitpid, figures interleaved round by round. × floor: the figure's "
         "median over the static C floor's. × limit: a tool figure's median over that of its limit, the "
         "static C program that does only the path's unavoidable work, with the same perches and set-up.\n\n";
}

void print_figures(std::ostream& out, const BenchResults& r, double floor) {
  out << "| figure | perches | runs | median ms | p10–p90 ms | × floor | × limit |\n"
      << "|---|---:|---:|---:|---:|---:|---:|\n";
  for (const Figure& f : r.figures) {
    std::string perches = f.perches == 0 ? "–" : grouped(f.perches);
    out << "| " << f.name << " | " << perches << " | ";
    // The row keeps all seven columns, with "failed" under × floor, so the table stays well
    // formed.
    if (!median_of(f)) {
      out << "– | – | – | failed | – |\n";
      continue;
    }
    SampleStats s = summarise(f.samples);
    const std::optional<double> limit = over_limit(r.figures, f);
    out << s.runs << " | " << ms(s.median) << " | " << ms(s.p10) << "–" << ms(s.p90) << " | "
        << (floor > 0 ? times(s.median / floor) : "–") << " | " << (limit ? times(*limit) : "–") << " |\n";
  }
  out << '\n';
}

void print_growth(std::ostream& out, const BenchResults& r, const Growth& growth) {
  out << "Growth with the perch count (× the same path with 1 perch):\n\n| hook-idle path |";
  for (std::size_t n : r.perch_counts) out << ' ' << grouped(n) << " |";
  out << "\n|---|";
  for (std::size_t i = 0; i < r.perch_counts.size(); ++i) out << "---:|";
  out << '\n';
  for (const auto& [name, by_count] : growth) {
    if (by_count.size() < 2) continue;  // measured at one count only
    out << "| " << name << " |";
    // The 1-perch median is the divisor of the whole row; without it each cell is a dash. With 2
    // ms at 1 perch and 3 ms at 1000, the cell for 1000 reads 1.50×.
    auto one = by_count.find(1);
    for (std::size_t n : r.perch_counts) {
      auto it = by_count.find(n);
      out << ' ' << (it != by_count.end() && one != by_count.end() ? times(it->second / one->second) : "–") << " |";
    }
    out << '\n';
  }
  out << '\n';
}

// Divides the median wall time by the median tool time, each taken over all runs on its own: 2.0 s
// over 1.6 s gives 1.25.
std::optional<double> suite_ratio(const SuiteOverhead& s) {
  if (!s.problem.empty() || s.wall_seconds.empty()) return std::nullopt;
  double tool = summarise(s.tool_seconds).median;
  if (tool <= 0) return std::nullopt;
  return summarise(s.wall_seconds).median / tool;
}

void print_suite(std::ostream& out, const SuiteOverhead& s) {
  out << "The suite, from the project root; wall time measured here from spawn to exit, the suite's own "
         "wall time and the time of its tool runs as it reports them (to 1 ms).\n\n"
      << "| suite run | runs | wall median ms | suite's own wall ms | tool runs median ms | wall ÷ tool runs |\n"
      << "|---|---:|---:|---:|---:|---:|\n| `version_changelog --report-tool-time` | ";
  if (!s.problem.empty() || s.wall_seconds.empty()) {
    out << "– | – | – | – | failed |\n\n";
    return;
  }
  std::optional<double> ratio = suite_ratio(s);
  out << s.wall_seconds.size() << " | " << ms(summarise(s.wall_seconds).median) << " | "
      << ms(summarise(s.reported_wall_seconds).median) << " | " << ms(summarise(s.tool_seconds).median) << " | "
      << (ratio ? times(*ratio) : "–") << " |\n\n";
  // Runs that did not pass don't void the timings above; they are only reported beside them.
  if (s.failing_runs > 0) {
    out << "Note: " << s.failing_runs << " suite runs did not pass (" << s.last_status << ").\n\n";
  }
}

// Each path the plain Python hook took, against the tool on the same path
// and perches.
void print_python(std::ostream& out, const BenchResults& r) {
  bool any = false;
  for (const Figure& f : r.figures) any = any || f.role == Role::python;
  if (!any) return;
  out << "Against a plain Python hook (`bench/plain_python_hook.py`, the hook's contract with Python's standard "
         "library, run by `python3`), measured in the same rounds:\n\n"
      << "| hook-idle path | perches | vesk median ms | Python median ms | Python ÷ vesk |\n"
      << "|---|---:|---:|---:|---:|\n";
  for (const Figure& py : r.figures) {
    if (py.role != Role::python) continue;
    const Figure* tool = figure_of(r.figures, Role::tool, py.path, py.perches);
    // Zero stands for a missing or failed median, and the tests for p > 0 and t > 0 below keep it
    // from being printed or divided by.
    const double p = median_of(py).value_or(0), t = tool ? median_of(*tool).value_or(0) : 0;
    out << "| " << py.path << " | " << grouped(py.perches) << " | " << (t > 0 ? ms(t) : "–") << " | "
        << (p > 0 ? ms(p) : "failed") << " | " << (p > 0 && t > 0 ? times(p / t) : "–") << " |\n";
  }
  out << '\n';
}

// A value equal to the limit is met. The comparison uses the unrounded value, so 1.204 against a
// limit of 1.2 prints 1.20× and still counts as missed.
void goal_row(std::ostream& out, const std::string& goal, std::optional<double> value, double limit) {
  out << "| " << goal << " | " << (value ? times(*value) : "–") << " | "
      << (!value ? "not measured" : *value <= limit ? "met" : "**missed**") << " |\n";
}

void print_goals(std::ostream& out, const BenchResults& r, const Growth& growth) {
  out << "| goal | measured | |\n|---|---:|---|\n";
  for (const HookPath& path : hook_paths()) {
    for (std::size_t perches : path.goal_at) {
      const Figure* tool = tool_figure(r.figures, path, perches);
      goal_row(out,
               std::string(path.name) + ", " + grouped(perches) + (perches == 1 ? " perch" : " perches") +
                   ", within " + times(path.goal) + " its limit",
               tool ? over_limit(r.figures, *tool) : std::nullopt, path.goal);
    }
  }
  // The last count is taken as the largest, so perch_counts has to end with it for this goal to
  // cover the full growth.
  std::size_t most = r.perch_counts.empty() ? 0 : r.perch_counts.back();
  for (const auto& [name, by_count] : growth) {
    // The same test as in print_growth, so a path without a growth row gets no goal row either.
    if (by_count.size() < 2) continue;
    auto one = by_count.find(1);
    auto many = by_count.find(most);
    std::optional<double> g;
    if (one != by_count.end() && many != by_count.end()) g = many->second / one->second;
    goal_row(out, name + ": " + grouped(most) + " perches within " + times(kGrowthGoal) + " of 1 perch", g,
             kGrowthGoal);
  }
  goal_row(out, "suite within " + times(kSixteenGoal) + " its tool runs", suite_ratio(r.suite), kSixteenGoal);
  goal_row(out, "generated homes: the work around each turn within " + times(kGeneratedGoal) + " the tool's time",
           generated_ratio(r.generated), kGeneratedGoal);
  out << '\n';
}

void print_problems(std::ostream& out, const BenchResults& r) {
  // Looks through all sources first, so that the heading appears only when at least one problem
  // follows it.
  bool any = !r.suite.problem.empty() || !r.generated.problem.empty();
  for (const Figure& f : r.figures) any = any || !f.problem.empty();
  if (!any) return;
  out << "Problems:\n\n";
  for (const Figure& f : r.figures) {
    if (!f.problem.empty()) out << "- " << f.name << (f.perches ? ", " + grouped(f.perches) + " perches" : "") << ": "
                                << f.problem << '\n';
  }
  if (!r.suite.problem.empty()) out << "- suite: " << r.suite.problem << '\n';
  if (!r.generated.problem.empty()) out << "- generated case: " << r.generated.problem << '\n';
  out << '\n';
}

}  // namespace

void print_report(std::ostream& out, const BenchResults& r) {
  // Stays 0 if the floor is absent or failed, and print_figures then puts dashes in the × floor
  // column instead of dividing by it.
  double floor = 0;
  for (const Figure& f : r.figures) {
    if (f.role == Role::floor) floor = median_of(f).value_or(0);
  }
  Growth growth = growth_of(r.figures);
  print_header(out, r);
  print_figures(out, r, floor);
  print_growth(out, r, growth);
  print_python(out, r);
  print_suite(out, r.suite);
  print_generated(out, r.generated);
  print_goals(out, r, growth);
  // The full stop is added here, so a note's text comes without one.
  for (const std::string& note : r.notes) out << "Note: " << note << ".\n\n";
  print_problems(out, r);
  out << "Whole run: " << number_text("%.0f", r.total_seconds) << " s.\n";
}

}  // namespace bench
