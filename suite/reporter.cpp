/*
 * Gives both output formats their common path to standard error and picks the format's reporter.
 * Text is escaped only when that stream is a terminal, so a redirected one receives the original
 * bytes, and each write is flushed at once.
 */
#include "suite/reporter.h"

#include <ostream>

#include "suite/harness_options.h"
#include "suite/json_reporter.h"
#include "suite/pretty_reporter.h"
#include "suite/terminal_text.h"

namespace suite {

std::string Reporter::for_err(std::string_view text) const {
  return terminals_.err ? terminal_safe(text) : std::string(text);
}

// Takes no lock, since mutex_ is not recursive and the caller already holds it.
void Reporter::write_warnings(const CaseReport& report) {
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

std::unique_ptr<Reporter> make_reporter(OutputFormat format, std::ostream& out, std::ostream& err, bool color,
                                        bool show_output, Terminals terminals) {
  if (format == OutputFormat::json) return std::make_unique<JsonReporter>(out, err, show_output, terminals);
  return std::make_unique<PrettyReporter>(out, err, color, terminals);
}

}  // namespace suite
