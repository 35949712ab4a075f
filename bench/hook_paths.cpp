#include "bench/hook_paths.h"

#include "bench/bench_home.h"

namespace bench {

namespace {

bool records_own_version(const std::optional<std::string>& sentinel) {
  return sentinel && sentinel->find("\"version\":\"" + std::string(kOwnVersion) + "\"") != std::string::npos;
}

void quiet_set_up(const BenchHome& home) {
  home.write_sentinel(kOwnVersion);
  home.remove_spool();
}

std::string quiet_check(const PathOutcome& outcome) {
  if (outcome.sentinel_after != outcome.sentinel_before) return "the equal sentinel changed";
  if (outcome.rows != 0) return "the quiet path queued a row";
  return "";
}

// Every path that writes syncs at the end of its set-up (BenchHome::sync).
void first_install_set_up(const BenchHome& home) {
  home.remove_sentinel();
  home.remove_spool();
  home.sync();
}

std::string first_install_check(const PathOutcome& outcome) {
  if (!records_own_version(outcome.sentinel_after)) return "the first install did not write the sentinel";
  if (outcome.rows != 0) return "the first install queued a row";
  return "";
}

// Into a new spool, as in the suite's scenarios.
void mismatch_set_up(const BenchHome& home) {
  home.write_sentinel(kOldVersion);
  home.remove_spool();
  home.sync();
}

// Into a spool that is already there, as with a listening instance: the
// same bytes every time, so that no run finds the row of an earlier one.
void mismatch_warm_set_up(const BenchHome& home) {
  home.write_sentinel(kOldVersion);
  home.restore_existing_spool();
  home.sync();
}

std::string mismatch_check(const PathOutcome& outcome) {
  if (!records_own_version(outcome.sentinel_after)) return "the mismatch did not rewrite the sentinel";
  if (outcome.rows != 1) return "the mismatch queued " + std::to_string(outcome.rows) + " rows, not 1";
  return "";
}

}  // namespace

const std::vector<HookPath>& hook_paths() {
  // Every path at or under 1.10× its limit at every perch count measured by default.
  static const std::vector<std::size_t> kEveryCount{1, 100, 1000, 10000};
  static const std::vector<HookPath> paths{
      {"quiet (equal sentinel)", quiet_set_up, quiet_check, "bench_quiet_limit", 1.10, kEveryCount},
      {"first install (no sentinel)", first_install_set_up, first_install_check, "bench_first_install_limit", 1.10,
       kEveryCount},
      {"mismatch (queues a block)", mismatch_set_up, mismatch_check, "bench_mismatch_limit", 1.10, kEveryCount},
      {"mismatch, spool already there", mismatch_warm_set_up, mismatch_check, "bench_mismatch_limit", 1.10,
       kEveryCount},
  };
  return paths;
}

}  // namespace bench
