#pragma once
// The console report, in libtest's shape:
//
//   running N tests[ (shuffle seed: S)]                 (with rounds: "(round K of R[, shuffle seed: S])")
//   test NAME ... ok | FAILED | ignored[, REASON]      (one line as each case ends)
//   successes: / failures:  ---- NAME stdout ---- blocks, then the names
//   test result: ok|FAILED. P passed; F failed; I ignored; 0 measured; K filtered out; finished in S.SSs
//   not run: N (--fail-fast stopped the run at the first failure)   (when it did)
//   tool time: X s of Y s                                (with --report-tool-time)
//   NAME: LINE                  then each line a case noted about its time (note_time_report)

#include "suite/reporter.h"

namespace suite {

class PrettyReporter final : public Reporter {
 public:
  PrettyReporter(std::ostream& out, std::ostream& err, bool color, Terminals terminals = {});

  void started(const RoundStart& round) override;
  void case_started(const Trial&) override {}
  void case_ended(const CaseReport& report) override;
  bool finished(const std::vector<CaseReport>& reports, const RunSummary& summary) override;

 private:
  std::string paint(std::string_view text, std::string_view color) const;

  bool color_;
};

}  // namespace suite
