#pragma once
// What the harness tells of a run as it goes, in one of two formats
// (--format): the console report (pretty_reporter.h) or the JSON stream
// (json_reporter.h). Both write text that came from cases to a terminal
// with its control characters escaped (terminal_text.h), and the warnings
// of a case and the suite's errors to standard error.
//
// Every write to the streams goes through one mutex, so lines from worker
// threads never interleave.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite/case_report.h"
#include "suite/suite_identity.h"

namespace suite {

// The start of one round of the run (one, unless --repeat or --until-failure).
struct RoundStart {
  std::size_t count = 0;                     // the cases the round reports
  std::optional<std::uint64_t> shuffle_seed;  // when shuffled: the round's seed
  unsigned round = 0;                        // 1-based when repeating; 0 otherwise
  unsigned rounds = 0;                       // the most rounds when repeating; 0: until a failure only
};

struct RunSummary {
  std::size_t filtered_out = 0;
  double seconds = 0;
  std::optional<double> tool_seconds;  // printed when present
  bool show_output = false;
  std::span<const RuleKind> rules;  // the suite's kinds of rule, counted apart when any case failed
};

// Which of the two streams are terminals.
struct Terminals {
  bool out = false;
  bool err = false;
};

class Reporter {
 public:
  virtual ~Reporter() = default;
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  virtual void started(const RoundStart& round) = 0;
  virtual void case_started(const Trial& trial) = 0;
  virtual void case_ended(const CaseReport& report) = 0;
  void case_output(std::string_view text);  // a case's output under --nocapture
  void error(std::string_view text);
  // Returns true when no case failed.
  virtual bool finished(const std::vector<CaseReport>& reports, const RunSummary& summary) = 0;

 protected:
  Reporter(std::ostream& out, std::ostream& err, Terminals terminals) : out_(out), err_(err), terminals_(terminals) {}
  std::string for_err(std::string_view text) const;
  // The case's warnings on standard error; the mutex held.
  void write_warnings(const CaseReport& report);

  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  Terminals terminals_;
};

enum class OutputFormat;

// The reporter of `format`; `color` is the console report's, `show_output`
// the JSON stream's (the console report takes it from the summary).
std::unique_ptr<Reporter> make_reporter(OutputFormat format, std::ostream& out, std::ostream& err, bool color,
                                        bool show_output, Terminals terminals);

}  // namespace suite
