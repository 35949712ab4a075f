#include "suite/recorded_run.h"

#include <utility>

#include "suite/run_record_text.h"

namespace suite {

namespace {

// The record shows no more of a stream than this, so no more is kept.
std::string shown_part(std::string_view bytes) { return std::string(bytes.substr(0, kRecordedBytes)); }

}  // namespace

RecordedRun::RecordedRun(const runner::RunRecord& record, std::size_t number,
                         std::shared_ptr<const std::vector<std::string>> suite_environment)
    : record_(record),
      out_(shown_part(record.out.bytes)),
      err_(shown_part(record.err.bytes)),
      number_(number),
      suite_environment_(std::move(suite_environment)) {
  // The views point into the run's own output, which goes when the run does.
  record_.out.bytes = {};
  record_.err.bytes = {};
}

std::string RecordedRun::text() const {
  runner::RunRecord shown = record_;
  shown.out.bytes = out_;
  shown.err.bytes = err_;
  return run_record_text(shown, number_, *suite_environment_);
}

}  // namespace suite
