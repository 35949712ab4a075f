#include "vesk/hook_idle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vesk/block.h"
#include "vesk/changelog.h"
#include "vesk/diagnostics.h"
#include "vesk/fault_switch.h"
#include "vesk/perch.h"
#include "vesk/posix_io.h"
#include "vesk/sentinel.h"
#include "vesk/sentinel_lock.h"
#include "vesk/spool.h"
#include "vesk/spool_path.h"
#include "vesk/tav_home.h"
#include "vesk/version.h"

namespace vesk {

namespace {

std::string own_version(const Environment& env, std::string_view builtin_version) {
  if (!env.override_version) return std::string(builtin_version);
  if (!is_recordable_version(*env.override_version)) {
    throw std::runtime_error("TAV_OVERRIDE_PKG_VERSION " + display_escaped(*env.override_version) +
                             " is not a valid semver version of at most " +
                             std::to_string(kMaxRecordedVersionSize) + " bytes; nothing changed");
  }
  return *env.override_version;
}

// For the fault old_version_from_changelog: the release whose heading
// follows the heading of `version` in the changelog.
std::optional<std::string> release_below(const std::filesystem::path& changelog, const std::string& version) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(changelog, ec) || std::filesystem::file_size(changelog, ec) > 65536) {
    return std::nullopt;
  }
  std::ifstream in(changelog);
  std::string line;
  bool next = false;
  while (std::getline(in, line)) {
    if (!line.starts_with("## [")) continue;
    const std::string release = line.substr(4, line.find(']') - 4);
    if (next) return release;
    next = release == version;
  }
  return std::nullopt;
}

// A skipped descriptor that may hide the session's perch is worth a line;
// the run goes on.
void report_oversized(const std::filesystem::path& perch) {
  report_problem("hook-idle", "skipped perch " + display_escaped(perch.string(), kShownPathLimit) +
                                  ": its info.json is over " + std::to_string(kDescriptorLimit) + " bytes");
}

// Whether `dir` lies beside TMPDIR, as the robustness suite's working
// directory does; the sixteen run the tool in the source tree, where the
// matrix must leave nothing behind.
bool beside_tmpdir(const std::filesystem::path& dir) {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && std::filesystem::path(tmpdir).parent_path() == dir.parent_path();
}

// Faults of the test build (fault_switch.h) that leave a file where the
// tool may not: a new one in the home at every turn, or one in its working
// directory (only where that lies beside TMPDIR).
void leave_fault_files(const std::filesystem::path& home) {
  if (fault_chosen("temp_file_every_turn")) {
    std::string name = (home / ".vesk-turn-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) ::close(fd);
  }
  if (fault_chosen("file_in_working_directory") && beside_tmpdir(std::filesystem::current_path())) {
    UniqueFd fd(open_retry("vesk-hook.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd) write_all(fd.get(), "turn\n");
  }
}

// The fault rewrite_descriptor: the matched perch's descriptor gets a member
// of the tool's own.
void rewrite_descriptor(const std::filesystem::path& home, const std::string& perch, std::string_view own) {
  if (!fault_chosen("rewrite_descriptor")) return;
  const std::string path = (home / "veskery" / perch / "info.json").string();
  ReadResult read = read_regular_file(path, kDescriptorLimit);
  const std::size_t end = read.bytes.rfind('}');
  if (read.status != ReadStatus::ok || end == std::string::npos) return;
  read.bytes.insert(end, ",\"vesk_seen\":\"" + std::string(own) + "\"");
  UniqueFd fd(open_retry(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd) write_all(fd.get(), read.bytes);
}

// The benign variant other_spool_choices: a lock of the tool's own over the
// perches, a file directly in `veskery` (opened through no link, never
// making `veskery`), held for the whole run.
class PerchesLock {
 public:
  explicit PerchesLock(const std::filesystem::path& home) {
    if (!fault_chosen("other_spool_choices")) return;
    const UniqueFd dir(open_retry((home / kPerchesDirName).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return;
    fd_.reset(openat_retry(dir.get(), ".vesk-perches.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd_) ::flock(fd_.get(), LOCK_EX);
  }

 private:
  UniqueFd fd_;
};

// One hook run's view of the home directory; the perch listing is made at
// most once, and only when the search for the session's perch needs it.
class HookRun {
 public:
  HookRun(const Environment& env, std::filesystem::path home, std::string own, StopPayload payload)
      : env_(env), home_(std::move(home)), own_(std::move(own)), payload_(std::move(payload)) {}

  HookOutcome run() {
    std::optional<PerchesLock> perches_lock;
    if constexpr (kFaultSwitch) {
      leave_fault_files(home_);
      perches_lock.emplace(home_);
    }
    const SentinelReading seen = read_sentinel(home_);
    if (seen.kind == SentinelReading::Kind::version) {
      if (is_own(seen.version)) return after_quiet(HookOutcome::equal);
      if (!self_perch()) return HookOutcome::no_perch;
    } else {
      ensure_tav_home(home_);
    }
    return after_quiet(decide_locked());
  }

 private:
  // The read-decide-write section: the sentinel is read again under the
  // lock, since a concurrent hook may have moved it meanwhile.
  HookOutcome decide_locked() {
    SentinelLock lock(home_);
    const SentinelReading seen = read_sentinel(home_);
    if (seen.kind != SentinelReading::Kind::version) {
      write_sentinel(home_, own_);
      return HookOutcome::first_install;
    }
    if (is_own(seen.version)) return HookOutcome::equal;
    const std::optional<std::string>& perch = self_perch();
    if (!perch) return HookOutcome::no_perch;
    if constexpr (kFaultSwitch) {
      if (fault_chosen("independent_choices") && !could_record(*perch)) return HookOutcome::no_perch;
    }
    deliver(seen.version, *perch);
    return HookOutcome::emitted;
  }

  // For the benign fault independent_choices: a tool that delivers only
  // what it can record, asking first whether the home (for the sentinel)
  // and the perch (for the spool) take writes.
  bool could_record(const std::string& perch) const {
    const std::filesystem::path perch_dir = home_ / "veskery" / perch;
    if (::access(home_.c_str(), W_OK) == 0 && ::access(perch_dir.c_str(), W_OK) == 0) return true;
    report_problem("hook-idle", "an independent tool's own words: cannot record here, notice not delivered");
    return false;
  }

  bool is_own(const std::string& recorded) const {
    if constexpr (kFaultSwitch) {
      if (fault_chosen("prerelease_of_own_as_equal") && recorded.starts_with(own_ + "-")) return true;
    }
    return recorded == own_;
  }

  void deliver(const std::string& old_version, const std::string& perch) {
    std::optional<std::filesystem::path> plugin_root;
    if (env_.plugin_root) plugin_root = *env_.plugin_root;
    const ChangelogSpan span = read_changelog_span(plugin_root, old_version, own_);
    const std::string old_date = span.old_date.value_or(std::string(kUnknownDate));
    const std::string new_date = span.new_date.value_or(std::string(kUnknownDate));
    std::string shown_old = old_version;
    if constexpr (kFaultSwitch) {
      if (fault_chosen("old_version_from_changelog") && plugin_root) {
        if (auto below = release_below(*plugin_root / kChangelogName, own_)) shown_old = *below;
      }
    }
    const std::string block = render_block({shown_old, own_, span.step_count, old_date, new_date});
    // Row first, sentinel after: a crash between them shows the notice
    // again rather than never. A sentinel that could not be rewritten finds
    // this transition's row on the next turn, which then only retries it.
    enqueue_message_once(resolve_spool_path(home_, perch), kVersionChangeSender, block,
                         transition_marks(old_version, own_));
    write_sentinel(home_, own_);
    if constexpr (kFaultSwitch) rewrite_descriptor(home_, perch, own_);
  }

  // Nothing was emitted: a live session may start its echo commune.
  HookOutcome after_quiet(HookOutcome outcome) {
    if (outcome == HookOutcome::equal || outcome == HookOutcome::first_install) {
      // The stand-in tests each name as it reads the directory; only the
      // search for the session's perch needs the names listed.
      if (const auto perches = PerchListing::open_unlisted(home_)) {
        spawn_echo_commune_if_live(*perches, payload_.session_id);
      }
    }
    return outcome;
  }

  const PerchListing* listing() {
    if (!listed_) {
      listing_ = PerchListing::open(home_);
      listed_ = true;
    }
    return listing_ ? &*listing_ : nullptr;
  }

  const std::optional<std::string>& self_perch() {
    if (!perch_resolved_) {
      if (const PerchListing* perches = listing()) {
        std::vector<std::string> oversized;
        perch_ = find_self_perch(*perches, payload_.session_id, &oversized);
        for (const std::string& name : oversized) report_oversized(perches->dir() / name);
      }
      perch_resolved_ = true;
    }
    return perch_;
  }

  const Environment& env_;
  std::filesystem::path home_;
  std::string own_;
  StopPayload payload_;
  std::optional<PerchListing> listing_;
  bool listed_ = false;
  std::optional<std::string> perch_;
  bool perch_resolved_ = false;
};

}  // namespace

HookOutcome run_hook_idle(const Environment& env, const std::function<StopPayload()>& read_payload,
                          std::string_view builtin_version) {
  if (env.echo_commune) return HookOutcome::echo_commune_guard;
  StopPayload payload = read_payload();
  if (payload.stop_hook_active) return HookOutcome::stop_hook_active;
  std::string own = own_version(env, builtin_version);
  const auto home = resolve_tav_home(env.tav_home, env.home);
  if (!home) throw std::runtime_error("neither TAV_HOME nor HOME is set; nothing changed");
  return HookRun(env, *home, std::move(own), std::move(payload)).run();
}

int hook_idle_main(const Environment& env) noexcept {
  try {
    run_hook_idle(env, read_payload_from_stdin, kBuiltinVersion);
    if constexpr (kFaultSwitch) {
      if (fault_chosen("independent_choices")) report_problem("hook-idle", "an independent tool's own line");
    }
  } catch (const std::exception& e) {
    report_problem("hook-idle", e.what());
  } catch (...) {
    report_problem("hook-idle", "unexpected failure");
  }
  return 0;
}

}  // namespace vesk
