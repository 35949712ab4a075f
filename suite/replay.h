#pragma once
// Replay material of one case under --keep-failed. Just before each tool run
// the home the case works in is copied aside; after the run its payload, its
// captured streams and a script that re-runs it exactly are written beside
// that copy. When the case fails and its home is kept, the home moves to
// "<home>.kept" and takes the runs along under "replay/run-N/", so that the
// home's own path is free again: the runs' environment names it, and each
// script makes a fresh copy of its starting state there. When the case
// passes, the material is removed with the log.
//
// Nothing here fails the case: what cannot be copied or written is said in
// the notes that `keep` gives back.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "suite/suite_identity.h"
#include "runner/run_record.h"

namespace suite {

class ReplayLog {
 public:
  // The staging directory is <tmp>/<home_prefix>-replay-XXXXXX; `suite`
  // lives as long as the log.
  ReplayLog(std::string case_name, const SuiteIdentity& suite);
  ~ReplayLog();  // removes what was not kept
  ReplayLog(const ReplayLog&) = delete;
  ReplayLog& operator=(const ReplayLog&) = delete;

  // The case's homes as they come and go; a run happens in the newest live one.
  void home_created(const std::filesystem::path& home);
  void home_released(const std::filesystem::path& home);

  // Copies the current home aside, just before run `number` starts.
  void before_run(std::size_t number);
  // Writes the files of run `number` and its script beside that copy.
  void after_run(const runner::RunRecord& record, std::size_t number);

  struct Kept {
    std::filesystem::path home;                  // where the kept home is now
    std::vector<std::filesystem::path> scripts;  // one per replayable run, in order
    std::vector<std::string> notes;              // what could not be kept, one line each
  };
  // Moves `home` aside with the runs made so far inside it (see above).
  Kept keep(const std::filesystem::path& home);

 private:
  struct Run {
    std::size_t number;
    std::filesystem::path directory;  // in the staging directory until kept
    std::filesystem::path home;       // the home the run worked in
    bool complete = false;
  };

  bool ensure_staging();
  void note(std::string text) { notes_.push_back(std::move(text)); }

  std::string case_name_;
  const SuiteIdentity& suite_;
  std::vector<std::filesystem::path> homes_;
  std::filesystem::path staging_;
  std::vector<Run> runs_;
  std::vector<std::string> notes_;
};

}  // namespace suite
