/*
 * Prints the progress and the closing report of a test run. The count comes first, then a line for
 * each case as it ends; finished() then goes over all reports again for the blocks, the name lists
 * and the totals. The public methods take the mutex and the helpers do not, so helpers can be
 * called with it held. What cases wrote is escaped last, just before it reaches a stream that is a
 * terminal.
 */
#include "suite/reporter.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

#include "suite/kept_text.h"
#include "suite/terminal_text.h"

namespace suite {

namespace {

constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kYellow = "\x1b[33m";

// snprintf cuts what does not fit in the buffer and still terminates it, so a huge value loses
// digits instead of overrunning. 1.239 with 2 decimals gives 1.24.
std::string fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Tool-run records, unless --nocapture printed them as they happened.
bool shows_records(const CaseReport& report) {
  return !report.capture.passthrough && !report.capture.tool_runs.empty();
}

// One "---- NAME stdout ----" block: the captured output ending with the
// records of the case's tool runs, then the message and what was kept for
// inspection and replay.
void write_block(std::ostream& out, const CaseReport& report) {
  out << "---- " << report.trial->name << " stdout ----\n";
  const std::string& output = report.capture.output;
  out << output;
  // Keeps the first record or the message from continuing the output's unfinished last line.
  if (!output.empty() && output.back() != '\n') out << '\n';
  if (shows_records(report))
    for (const std::string& record : report.capture.tool_runs) out << record;
  if (!report.message.empty()) out << report.message << '\n';
  out << kept_text(report.capture);
  out << '\n';
}

// Without a report of this status even the heading is left out. A case with nothing to show gets a
// block only with blocks_for_empty_output, but its name is listed either way.
void write_section(std::ostream& out, std::string_view title, const std::vector<CaseReport>& reports,
                   CaseStatus status, bool blocks_for_empty_output, bool terminal) {
  bool any = false;
  for (const auto& r : reports) any = any || r.status == status;
  if (!any) return;
  out << '\n' << title << ":\n\n";
  for (const auto& r : reports) {
    bool has_content =
        !r.capture.output.empty() || !r.message.empty() || !r.capture.kept_homes.empty() || shows_records(r);
    if (r.status != status || !(has_content || blocks_for_empty_output)) continue;
    if (!terminal) {
      write_block(out, r);
      continue;
    }
    // The block is escaped as a whole, records and messages included. Its layout survives because
    // terminal_safe lets line feeds through.
    std::ostringstream block;
    write_block(block, r);
    out << terminal_safe(block.str());
  }
  out << title << ":\n";
  for (const auto& r : reports)
    if (r.status == status) out << "    " << r.trial->name << '\n';
}

}  // namespace

Reporter::Reporter(std::ostream& out, std::ostream& err, bool color, Terminals terminals)
    : out_(out), err_(err), color_(color), terminals_(terminals) {}

std::string Reporter::for_err(std::string_view text) const {
  return terminals_.err ? terminal_safe(text) : std::string(text);
}

// The closing reset keeps the colour off the text that follows. The result must not pass through
// terminal_safe, which would turn the colour codes into visible escapes.
std::string Reporter::paint(std::string_view text, std::string_view color) const {
  if (!color_) return std::string(text);
  return std::string(color) + std::string(text) + "\x1b[0m";
}

void Reporter::started(std::size_t count) {
  std::lock_guard lock(mutex_);
  out_ << "\nrunning " << count << (count == 1 ? " test\n" : " tests\n") << std::flush;
}

void Reporter::case_ended(const CaseReport& report) {
  std::string result;
  switch (report.status) {
    case CaseStatus::passed: result = paint("ok", kGreen); break;
    case CaseStatus::failed: result = paint("FAILED", kRed); break;
    case CaseStatus::ignored:
      result = paint("ignored", kYellow);
      if (report.trial->ignore_reason != nullptr) result += std::string(", ") + report.trial->ignore_reason;
      break;
  }
  // Locked only once the result is built, and held over both streams, so no other thread's line
  // comes between a case's line and its warnings.
  std::lock_guard lock(mutex_);
  out_ << "test " << report.trial->name << " ... " << result << '\n' << std::flush;
  for (const std::string& warning : report.capture.warnings) err_ << for_err(warning) << '\n' << std::flush;
}

void Reporter::case_output(std::string_view text) {
  std::lock_guard lock(mutex_);
  err_ << for_err(text) << std::flush;
}

void Reporter::error(std::string_view text) {
  std::lock_guard lock(mutex_);
  err_ << for_err(text) << std::flush;
}

bool Reporter::finished(const std::vector<CaseReport>& reports, const RunSummary& summary) {
  std::size_t passed = 0, failed = 0, ignored = 0;
  for (const auto& r : reports) {
    passed += r.status == CaseStatus::passed;
    failed += r.status == CaseStatus::failed;
    ignored += r.status == CaseStatus::ignored;
  }
  // Held until the return: nothing below may call another public method, since a std::mutex cannot
  // be locked twice by one thread.
  std::lock_guard lock(mutex_);
  if (summary.show_output) write_section(out_, "successes", reports, CaseStatus::passed, false, terminals_.out);
  write_section(out_, "failures", reports, CaseStatus::failed, true, terminals_.out);
  // Only failures decide the verdict: 0 passed and 5 ignored still reads ok, and returns true.
  out_ << "\ntest result: " << (failed == 0 ? paint("ok", kGreen) : paint("FAILED", kRed)) << ". " << passed
       << " passed; " << failed << " failed; " << ignored << " ignored; 0 measured; " << summary.filtered_out
       << " filtered out; finished in " << fixed(summary.seconds, 2) << "s\n";
  if (summary.tool_seconds)
    // Milliseconds: a whole suite run takes about a tenth of a second.
    out_ << "tool time: " << fixed(*summary.tool_seconds, 3) << " s of " << fixed(summary.seconds, 3) << " s\n";
  out_ << '\n' << std::flush;
  return failed == 0;
}

}  // namespace suite
