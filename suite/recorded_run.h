#pragma once
// A tool run's record as a case keeps it for its report: what the run was
// given and how it ended, with as much of each stream as the record shows
// (run_record_text.h), rendered only when the report shows it. Most cases
// pass, and a passing case's records are shown only under --show-output,
// so rendering each one as it ended was work for nothing on nearly every run.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "runner/run_record.h"

namespace suite {

class RecordedRun {
 public:
  // `number` counts the case's runs from 1; the environment is the suite's
  // own, which the record's is shown against, shared by all of a run's cases.
  RecordedRun(const runner::RunRecord& record, std::size_t number,
              std::shared_ptr<const std::vector<std::string>> suite_environment);

  // The record's text, as run_record_text gives it.
  std::string text() const;

 private:
  runner::RunRecord record_;  // its streams' views empty; the bytes are below
  std::string out_;
  std::string err_;
  std::size_t number_;
  std::shared_ptr<const std::vector<std::string>> suite_environment_;
};

}  // namespace suite
