#pragma once
// What a running case may ask of the harness from inside: its output capture
// and whether to keep its home directory on failure. The harness installs one
// context per case on the worker thread that runs it (libtest does the same
// with its thread-local output capture); outside a case there is none and the
// defaults apply (output to standard error, homes removed).

#include <filesystem>
#include <string>
#include <string_view>

#include "suite/late_release.h"
#include "suite/shard.h"

namespace suite {

// Writes text through the harness's per-case capture: buffered and shown for
// failures (and with --show-output for passes), or straight to standard error
// under --nocapture or outside a case.
void case_write(std::string_view text);

// True when the running case was asked to keep its home directory on failure.
bool keep_failed_homes();

// The shard this run is (--shard, or the sharding variables; shard.h):
// {0, 1} when the run is not sharded, and outside a case. A case registered
// with VC_SPLIT_CASE (case_marker.h) runs in every shard and does the
// share of its work that falls to `index` of `total`, e.g. the items i with
// i % total == index, so that the shards together do the work of one run.
Shard case_shard();

// Ends the running case as skipped: it cannot run here, for `reason` (a
// row whose input cannot be made on this system or with this tool). The
// harness reports it as ignored with the reason, and keeps none of its
// homes. What it throws, CaseSkipped, is for the harness to catch.
struct CaseSkipped {
  std::string reason;
};
[[noreturn]] void skip_case(std::string reason);

// Records a home directory kept after a failure; the harness prints it with
// the case's failure. When the case made tool runs under --keep-failed, the
// home first moves to "<home>.kept" with their replay material (replay.h).
void note_kept_home(const std::filesystem::path& home);

// A line the user must see whatever the case's outcome (a home that could
// not be removed): the harness prints it on standard error after the case's
// result line; outside a case it goes there at once.
void note_warning(std::string line);

// While one lives, the running case's tool runs leave no record and no
// replay material (their time still counts): for a case that makes
// thousands of runs and shows only the few that explain its failure.
class UnrecordedRuns {
 public:
  UnrecordedRuns() noexcept;
  ~UnrecordedRuns();
  UnrecordedRuns(const UnrecordedRuns&) = delete;
  UnrecordedRuns& operator=(const UnrecordedRuns&) = delete;

 private:
  bool previous_ = false;
};

// Where the running case's removals hand the storage they free: the run's
// LateReleases, which the harness owns (late_release.h); null outside a
// case, where removals free it in place.
LateReleases* case_late_releases() noexcept;

// The running case's tool time so far (0 outside a case).
double case_tool_seconds() noexcept;

// A line of the case's own about where its time went; under
// --report-tool-time the harness prints it after the total, with the
// case's name before it, and drops it otherwise.
void note_time_report(std::string line);

}  // namespace suite
