#include "suite/harness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "suite/case_run.h"
#include "suite/table_rows.h"
#include "suite/table_verdict.h"
#include "suite/harness_options.h"
#include "suite/home_dir.h"
#include "suite/junit_report.h"
#include "suite/late_release.h"
#include "suite/reporter.h"
#include "suite/run_log.h"
#include "suite/selection.h"
#include "suite/shuffle.h"
#include "suite/terminal_modes.h"
#include "suite/terminal_text.h"
#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/interrupt.h"

namespace suite {

namespace {

using Clock = std::chrono::steady_clock;
using Environment = std::shared_ptr<const std::vector<std::string>>;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool use_color(ColorChoice choice, const std::ostream& out) {
  if (choice != ColorChoice::automatic) return choice == ColorChoice::always;
  return is_terminal(out);
}

bool repeating(const HarnessOptions& options) { return options.repeat != 1 || options.until_failure; }

// What every case of a run shares: the environment the harness found, and
// where the removals hand the storage they free.
struct RunShared {
  Environment environment;
  LateReleases* late_releases = nullptr;
};

CaseReport run_one(const Trial& trial, const HarnessOptions& options, const SuiteIdentity& suite, Reporter& reporter,
                   const RunShared& shared) {
  CaseReport report;
  report.trial = &trial;
  if (!runs(trial, options)) return report;  // reported as ignored
  CaseSettings settings{{}, options.keep_failed, options.shard, shared.environment, &suite, trial.name, trial.row,
                        shared.late_releases};
  if (options.nocapture) settings.passthrough = [&reporter](std::string_view text) { reporter.case_output(text); };
  const auto start = Clock::now();
  CaseOutcome outcome = run_case(trial, report.capture, std::move(settings));
  report.passed_through = options.nocapture;
  report.seconds = seconds_since(start);
  report.status = outcome.skipped ? CaseStatus::ignored : outcome.passed ? CaseStatus::passed : CaseStatus::failed;
  report.message = std::move(outcome.message);
  // A suite that names no kinds of rule (the sixteen) reports none.
  if (!suite.rules.empty()) report.rules = std::move(outcome.rules);
  report.skip_reason = std::move(outcome.skipped).value_or("");
  return report;
}

// Workers take the trials in `order` (positions in the selection) from one
// shared index; each report has its own slot, in registry order, so workers
// never write the same memory. Under --fail-fast a failure stops the taking.
std::vector<CaseReport> run_round(const Selection& selection, const std::vector<std::size_t>& order,
                                  const HarnessOptions& options, const SuiteIdentity& suite, Reporter& reporter,
                                  const RunShared& shared) {
  const std::size_t count = selection.trials.size();
  std::vector<CaseReport> reports(count);
  for (std::size_t i = 0; i < count; ++i) {
    reports[i].trial = selection.trials[i];
    reports[i].status = CaseStatus::not_run;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  TableRows tables(selection);
  // A table case's report follows its last row's, on that row's worker.
  auto report = [&](std::size_t i) {
    reporter.case_ended(reports[i]);
    if (options.fail_fast && reports[i].status == CaseStatus::failed) stopped = true;
  };
  auto end_table = [&](std::size_t t) {
    std::vector<const CaseReport*> rows;
    for (const std::size_t row : tables.rows_of(t)) rows.push_back(&reports[row]);
    reports[t] = table_report(*selection.trials[t], runs(*selection.trials[t], options), rows);
    reporter.case_started(*selection.trials[t]);
    report(t);
  };
  for (const std::size_t t : tables.without_rows()) end_table(t);
  auto work = [&] {
    for (std::size_t position; !stopped && toolkit::interrupt_signal() == 0 && (position = next.fetch_add(1)) < count;) {
      const std::size_t i = order[position];
      if (selection.trials[i]->rows != nullptr) continue;  // its rows make its verdict
      reporter.case_started(*selection.trials[i]);
      reports[i] = run_one(*selection.trials[i], options, suite, reporter, shared);
      // A case that ended because of the interrupt has nothing to report.
      if (toolkit::interrupt_signal() != 0) break;
      report(i);
      if (const std::optional<std::size_t> t = tables.row_ended(i)) end_table(*t);
    }
  };
  const std::size_t wanted = std::min<std::size_t>(options.test_threads, count);
  std::vector<std::jthread> workers;
  try {
    while (workers.size() < wanted) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // The system gave fewer threads than asked for: those it gave do the work.
  }
  if (workers.empty() && count > 0) work();
  return reports;
}

std::string suite_name(int argc, char** argv, const SuiteIdentity& suite) {
  if (argc < 1 || argv[0] == nullptr) return std::string(suite.name);
  return std::filesystem::path(argv[0]).filename().string();
}

double total_tool_time(const std::vector<CaseReport>& reports) {
  double total = 0;
  for (const auto& r : reports) total += r.capture.tool_seconds;
  return total;
}

// The order of one round: registry order, or shuffled by the round's seed.
std::vector<std::size_t> round_order(std::size_t count, const RoundStart& round) {
  if (round.shuffle_seed) return shuffled_order(count, *round.shuffle_seed);
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}

// The JUnit report shows no tool runs of a passed case; a long repeat
// keeps no more of them than it shows.
void trim_for_junit(std::vector<CaseReport>& reports) {
  for (auto& r : reports)
    if (r.status != CaseStatus::failed) r.capture.tool_runs.clear();
}

// "interrupted by SIGINT", unless the last resort of a second signal has
// claimed the line.
void report_interrupt(Reporter& reporter, int signal_number) {
  if (!toolkit::claim_interrupt_line()) return;
  reporter.error("\n" + toolkit::interrupt_text(signal_number) + "\n");
  toolkit::interrupt_line_written();
}

// The rounds of a run, each reported as it ends; the status to exit with.
int run_rounds(const Selection& selection, const HarnessOptions& options, const SuiteIdentity& suite,
               const std::string& name, Reporter& reporter) {
  // Taken before any case changes the environment. The storage the cases'
  // removals hand over is all dropped when the run returns.
  LateReleases late_releases;
  const RunShared shared{std::make_shared<const std::vector<std::string>>(toolkit::current_environment()),
                         &late_releases};
  const std::uint64_t first_seed = options.shuffle_seed.value_or(options.shuffle ? fresh_seed() : 0);
  const auto run_start = Clock::now();
  std::vector<JunitRound> kept;  // for the JUnit report
  bool ok = true;
  for (unsigned round = 1;; ++round) {
    RoundStart start{selection.trials.size(), std::nullopt, repeating(options) ? round : 0, options.repeat};
    if (options.shuffle) start.shuffle_seed = first_seed + (round - 1);  // each round its own, printed
    reporter.started(start);
    const auto round_start = Clock::now();
    std::vector<CaseReport> reports =
        run_round(selection, round_order(selection.trials.size(), start), options, suite, reporter, shared);
    // Every case has unwound by now: the tool ended, homes removed, the
    // environment restored. A closed output (SIGPIPE) ends the run the same way.
    if (const int signal_number = toolkit::interrupt_signal(); signal_number != 0) {
      report_interrupt(reporter, signal_number);
      return 128 + signal_number;
    }
    RunSummary summary{selection.filtered_out, seconds_since(round_start), std::nullopt, options.show_output,
                       suite.rules};
    if (options.report_tool_time) summary.tool_seconds = total_tool_time(reports);
    const bool round_ok = reporter.finished(reports, summary);
    ok = ok && round_ok;
    // A round that ran nothing would repeat nothing for ever.
    const OutcomeCounts counts = count_outcomes(reports);
    const bool idle = counts.passed + counts.failed == 0;
    if (options.junit) {
      if (repeating(options)) trim_for_junit(reports);
      kept.push_back({std::move(reports), summary.seconds, start.round});
    }
    const bool stop = (!round_ok && (options.fail_fast || options.until_failure)) || round == options.repeat || idle;
    if (stop) break;
    // A signal between two rounds ends the run as one during a round does.
    if (const int signal_number = toolkit::interrupt_signal(); signal_number != 0) {
      report_interrupt(reporter, signal_number);
      return 128 + signal_number;
    }
  }
  if (options.junit) {
    try {
      write_junit(*options.junit, name, kept, seconds_since(run_start), suite.rules);
    } catch (const toolkit::Failure& failure) {
      reporter.error("error: cannot write the JUnit report " + *options.junit + ": " + failure.message() + "\n");
      ok = false;
    }
  }
  // The summary's own writes may have met a closed output.
  if (toolkit::interrupt_signal() == SIGPIPE) return 128 + SIGPIPE;
  return ok ? 0 : 101;
}

}  // namespace

int run_harness(int argc, char** argv, const SuiteIdentity& suite, Registry registry) {
  return run_harness(argc, argv, suite, registry, std::cout, std::cerr);
}

int run_harness(int argc, char** argv, const SuiteIdentity& suite, Registry registry, std::ostream& out,
                std::ostream& err) {
  const std::string name = suite_name(argc, argv, suite);
  auto parsed = parse_options(argc, argv, name, suite, out, err);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const HarnessOptions& options = std::get<HarnessOptions>(parsed);
  if (const std::optional<std::string> problem = touch_shard_status_file()) {
    err << "error: " << *problem << "\n" << std::flush;
    return 2;
  }
  const TrialsWithRows with_rows(registry);
  const Selection selection = select_trials(with_rows.trials(), options);
  if (options.list) {
    for (const Trial* trial : selection.trials) out << trial->name << '\n';
    out << std::flush;
    return 0;
  }

  // Saved first and put back last; the last resort of a second signal
  // removes the homes still there and puts the modes back too.
  const TerminalModes terminal;
  const toolkit::InterruptScope interrupt;
  toolkit::on_last_resort(remove_live_homes);
  toolkit::on_last_resort(restore_terminal_modes);
  const std::unique_ptr<Reporter> reporter = make_reporter(
      options.format, out, err, use_color(options.color, out), options.show_output,
      Terminals{is_terminal(out), is_terminal(err)});
  if (!interrupt.problem().empty()) {
    reporter->error("warning: an interrupt may not end the running tool before its time limit: " +
                    interrupt.problem() + "\n");
  }
  return run_rounds(selection, options, suite, name, *reporter);
}

}  // namespace suite
