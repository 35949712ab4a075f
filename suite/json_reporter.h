#pragma once
// The JSON stream (--format json): one compact JSON object a line on
// standard output, in the shape libtest prints with --format json:
//
//   {"type":"suite","event":"started","test_count":N[,"shuffle_seed":S][,"round":K]}
//   {"type":"test","event":"started","name":"NAME"}
//   {"type":"test","name":"NAME","event":"ok"|"failed"|"ignored",...}
//   {"type":"suite","event":"ok"|"failed","passed":P,"failed":F,"ignored":I,"measured":0,
//    "filtered_out":K,"exec_time":SECONDS[,"not_run":N]
//    [,"failed_by_rule_kind":{"KIND":N,...}[,"failed_naming_no_rule":N]][,"tool_time":SECONDS]}
//
// A result has "exec_time"; a failure (and with --show-output a pass with
// output) has "stdout", the text of its block in the console report; a
// failure that names rules has "rules", [{"kind":"KIND"[,"name":"NAME"]},...];
// an ignored case with a reason has "message". The summary counts the
// failed trials by kind of rule when the suite names kinds (rule_count.h).
// Bytes that are not UTF-8 come out as U+FFFD, control characters as JSON
// escapes, so the stream is safe on a terminal too.

#include "suite/reporter.h"

namespace suite {

class JsonReporter final : public Reporter {
 public:
  JsonReporter(std::ostream& out, std::ostream& err, bool show_output, Terminals terminals = {});

  void started(const RoundStart& round) override;
  void case_started(const Trial& trial) override;
  void case_ended(const CaseReport& report) override;
  bool finished(const std::vector<CaseReport>& reports, const RunSummary& summary) override;

 private:
  bool show_output_;
};

}  // namespace suite
