#include "suite/replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "suite/atomic_file.h"
#include "suite/home_dir.h"
#include "suite/replay_script.h"
#include "suite/tree_copy.h"
#include "suite/tree_removal.h"
#include "toolkit/failure.h"
#include "toolkit/system_error.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

std::string run_name(std::size_t number) { return "run-" + std::to_string(number); }

// A directory in `parent` named `name`, or `name.1`, `name.2`... when the
// tool made one of that name itself.
fs::path free_name(const fs::path& parent, const std::string& name) {
  fs::path candidate = parent / name;
  std::error_code ec;
  // Looks at the link itself, so a dangling symbolic link also counts as taken. With "replay" and
  // "replay.1" present the result is "replay.2".
  for (int i = 1; fs::exists(fs::symlink_status(candidate, ec)); ++i) candidate = parent / (name + "." + std::to_string(i));
  return candidate;
}

// The copies keep the tool's permissions; remove_tree opens up a directory
// the tool made read-only. A copy that cannot go is left where it is.
void remove_copy(const fs::path& directory) { remove_tree(directory); }

}  // namespace

ReplayLog::ReplayLog(std::string case_name, const SuiteIdentity& suite)
    : case_name_(std::move(case_name)), suite_(suite) {}

ReplayLog::~ReplayLog() {
  if (staging_.empty()) return;
  remove_copy(staging_);
  forget_live_dir(staging_);
}

void ReplayLog::home_created(const fs::path& home) { homes_.push_back(home); }

void ReplayLog::home_released(const fs::path& home) {
  // Searches from the newest home back, so of two equal paths the later one goes; an unknown path
  // is ignored. The base of a reverse iterator lies one element further on, which std::next makes
  // up for.
  const auto found = std::find(homes_.rbegin(), homes_.rend(), home);
  if (found != homes_.rend()) homes_.erase(std::next(found).base());
}

bool ReplayLog::ensure_staging() {
  if (!staging_.empty()) return true;
  std::error_code ec;
  const fs::path root = fs::absolute(fs::temp_directory_path(ec), ec);
  if (ec) {
    note("no replay: cannot find the temporary directory: " + toolkit::system_error_text(ec.value()));
    return false;
  }
  // Live, so that the last resort of a second signal removes it too.
  staging_ = make_live_dir(root, std::string(suite_.home_prefix) + "-replay");
  if (staging_.empty()) {
    note("no replay: cannot create a directory in " + root.native() + ": " + toolkit::system_error_text(errno));
    return false;
  }
  return true;
}

void ReplayLog::before_run(std::size_t number) {
  if (homes_.empty()) {
    note("run " + std::to_string(number) + " is not replayable: it ran outside a home directory");
    return;
  }
  if (!ensure_staging()) return;
  Run run{number, staging_ / run_name(number), homes_.back()};
  try {
    fs::create_directory(run.directory);
    copy_tree(run.home, run.directory / "home");
    // Logged only once the copy is complete, so after_run finds no entry for a run whose copy
    // failed. The move comes last because the handler below still needs run.directory.
    runs_.push_back(std::move(run));
  } catch (const fs::filesystem_error& error) {
    note("run " + std::to_string(number) + " is not replayable: cannot copy its home: " + error.what());
    remove_copy(run.directory);
  }
}

void ReplayLog::after_run(const runner::RunRecord& record, std::size_t number) {
  const auto run = std::find_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.number == number; });
  if (run == runs_.end()) return;
  try {
    write_file_atomically(run->directory / "payload", record.payload.value_or(""));
    write_file_atomically(run->directory / "stdout", record.out.bytes);
    write_file_atomically(run->directory / "stderr", record.err.bytes);
    const fs::path script = run->directory / "replay.sh";
    write_file_atomically(script, replay_script(record, number, run->home, case_name_, static_cast<long>(::getpid()), suite_));
    // It holds the whole environment of the run: for the owner only, like the home.
    fs::permissions(script, fs::perms::owner_all);
    run->complete = true;
  } catch (const toolkit::Failure& failure) {
    note("run " + std::to_string(number) + " is not replayable: " + failure.text());
  } catch (const fs::filesystem_error& error) {
    note("run " + std::to_string(number) + " is not replayable: " + error.what());
  }
}

ReplayLog::Kept ReplayLog::keep(const fs::path& home) {
  // Takes the notes out of the log, so a second call would not repeat them.
  Kept kept{home, {}, std::exchange(notes_, {})};
  // With no runs to replay, nothing needs the home's path free and it stays where it is.
  if (runs_.empty()) return kept;
  const fs::path moved = home.native() + ".kept";
  std::error_code ec;
  fs::rename(home, moved, ec);
  if (ec) {
    kept.notes.push_back("the home stays at its own path, so its replays find it in the way: cannot rename it to " +
                         moved.native() + ": " + toolkit::system_error_text(ec.value()));
  } else {
    kept.home = moved;
  }
  // Must follow the rename, since it looks inside the home at its new place.
  const fs::path replay = free_name(kept.home, "replay");
  std::error_code made;
  fs::create_directory(replay, made);
  for (Run& run : runs_) {
    const fs::path target = replay / run_name(run.number);
    // If the replay directory could not be made, each run reports that same error and no move is
    // tried.
    ec = made;
    if (!ec) fs::rename(run.directory, target, ec);
    if (ec) {
      kept.notes.push_back("run " + std::to_string(run.number) + " is not replayable: cannot move it to " +
                           target.native() + ": " + toolkit::system_error_text(ec.value()));
    } else if (run.complete) {
      // An incomplete run is moved along too, but gets no entry here.
      kept.scripts.push_back(target / "replay.sh");
    }
  }
  runs_.clear();
  return kept;
}

}  // namespace suite
