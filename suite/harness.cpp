#include "suite/harness.h"

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "suite/case_run.h"
#include "suite/harness_options.h"
#include "suite/home_dir.h"
#include "toolkit/interrupt.h"
#include "suite/junit_report.h"
#include "suite/reporter.h"
#include "suite/run_log.h"
#include "suite/selection.h"
#include "suite/terminal_modes.h"
#include "suite/terminal_text.h"
#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/interrupt.h"

namespace suite {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool use_color(ColorChoice choice, const std::ostream& out) {
  if (choice != ColorChoice::automatic) return choice == ColorChoice::always;
  return is_terminal(out);
}

CaseReport run_one(const Trial& trial, const HarnessOptions& options, const SuiteIdentity& suite, Reporter& reporter,
                   const std::shared_ptr<const std::vector<std::string>>& environment) {
  CaseReport report;
  report.trial = &trial;
  if (!runs(trial, options)) return report;  // reported as ignored
  report.capture.keep_failed = options.keep_failed;
  report.capture.suite_environment = environment;
  if (options.keep_failed) report.capture.replay = std::make_shared<ReplayLog>(trial.name, suite);
  if (options.nocapture) report.capture.passthrough = [&reporter](std::string_view text) { reporter.case_output(text); };
  const auto start = Clock::now();
  CaseOutcome outcome = run_case(trial, report.capture);
  report.capture.replay.reset();  // what was not kept goes now
  report.seconds = seconds_since(start);
  report.status = outcome.passed ? CaseStatus::passed : CaseStatus::failed;
  report.message = std::move(outcome.message);
  return report;
}

// Workers take the trials in registry order from one shared index; each
// report has its own slot, so workers never write the same memory.
std::vector<CaseReport> run_all(const Selection& selection, const HarnessOptions& options, const SuiteIdentity& suite,
                                Reporter& reporter) {
  const std::size_t count = selection.trials.size();
  // Taken before any case changes the environment.
  const auto environment = std::make_shared<const std::vector<std::string>>(toolkit::current_environment());
  std::vector<CaseReport> reports(count);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; toolkit::interrupt_signal() == 0 && (i = next.fetch_add(1)) < count;) {
      reports[i] = run_one(*selection.trials[i], options, suite, reporter, environment);
      // A case that ended because of the interrupt has nothing to report.
      if (toolkit::interrupt_signal() == 0) reporter.case_ended(reports[i]);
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

}  // namespace

int run_harness(int argc, char** argv, const SuiteIdentity& suite, Registry registry) {
  return run_harness(argc, argv, suite, registry, std::cout, std::cerr);
}

int run_harness(int argc, char** argv, const SuiteIdentity& suite, Registry registry, std::ostream& out,
                std::ostream& err) {
  auto parsed = parse_options(argc, argv, suite_name(argc, argv, suite), suite.description, out, err);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const HarnessOptions& options = std::get<HarnessOptions>(parsed);
  const Selection selection = select_trials(registry, options);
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
  Reporter reporter(out, err, use_color(options.color, out), Terminals{is_terminal(out), is_terminal(err)});
  if (!interrupt.problem().empty()) {
    reporter.error("warning: an interrupt may not end the running tool before its time limit: " +
                   interrupt.problem() + "\n");
  }
  const auto start = Clock::now();
  reporter.started(selection.trials.size());
  const std::vector<CaseReport> reports = run_all(selection, options, suite, reporter);
  // Every case has unwound by now: the tool ended, homes removed, the
  // environment restored. A closed output (SIGPIPE) ends the run the same way.
  if (const int signal_number = toolkit::interrupt_signal(); signal_number != 0) {
    reporter.error("\n" + toolkit::interrupt_text(signal_number) + "\n");
    return 128 + signal_number;
  }
  RunSummary summary{selection.filtered_out, seconds_since(start), std::nullopt, options.show_output};
  if (options.report_tool_time) summary.tool_seconds = total_tool_time(reports);
  bool ok = reporter.finished(reports, summary);

  if (options.junit) {
    try {
      write_junit(*options.junit, suite_name(argc, argv, suite), reports, summary.seconds);
    } catch (const toolkit::Failure& failure) {
      reporter.error("error: cannot write the JUnit report " + *options.junit + ": " + failure.message() + "\n");
      ok = false;
    }
  }
  // The summary's own writes may have met a closed output.
  if (toolkit::interrupt_signal() == SIGPIPE) return 128 + SIGPIPE;
  return ok ? 0 : 101;
}

}  // namespace suite
