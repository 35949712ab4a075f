#pragma once
// The console report, in libtest's shape:
//
//   running N tests
//   test NAME ... ok | FAILED | ignored[, REASON]      (one line as each case ends)
//   successes: / failures:  ---- NAME stdout ---- blocks, then the names
//   test result: ok|FAILED. P passed; F failed; I ignored; 0 measured; K filtered out; finished in S.SSs
//   tool time: X s of Y s                                (with --report-tool-time)
//
// Every write to the streams goes through one mutex, so lines from worker
// threads never interleave.

#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "suite/case_report.h"

namespace suite {

struct RunSummary {
  std::size_t filtered_out = 0;
  double seconds = 0;
  std::optional<double> tool_seconds;  // printed when present
  bool show_output = false;
};

// Which of the two streams are terminals: text that came from cases is
// written to them with its control characters escaped (terminal_text.h).
struct Terminals {
  bool out = false;
  bool err = false;
};

class Reporter {
 public:
  Reporter(std::ostream& out, std::ostream& err, bool color, Terminals terminals = {});

  void started(std::size_t count);
  void case_ended(const CaseReport& report);
  void case_output(std::string_view text);  // a case's output under --nocapture
  void error(std::string_view text);
  // Returns true when no case failed.
  bool finished(const std::vector<CaseReport>& reports, const RunSummary& summary);

 private:
  std::string paint(std::string_view text, std::string_view color) const;
  std::string for_err(std::string_view text) const;

  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  bool color_;
  Terminals terminals_;
};

}  // namespace suite
