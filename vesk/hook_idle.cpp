#include "vesk/hook_idle.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vesk/block.h"
#include "vesk/changelog.h"
#include "vesk/diagnostics.h"
#include "vesk/perch.h"
#include "vesk/posix_io.h"
#include "vesk/seams.h"
#include "vesk/sentinel.h"
#include "vesk/sentinel_lock.h"
#include "vesk/spool.h"
#include "vesk/spool_path.h"
#include "vesk/tav_home.h"
#include "vesk/version.h"
#include "vesk/write_signals.h"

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

// A skipped descriptor that may hide the session's perch is worth a line;
// the run goes on.
void report_oversized(const std::filesystem::path& perch) {
  report_problem("hook-idle", "skipped perch " + display_escaped(perch.string(), kShownPathLimit) +
                                  ": its info.json is over " + std::to_string(kDescriptorLimit) + " bytes");
}

// One hook run's view of the home directory; the perch listing is made at
// most once, and only when the search for the session's perch needs it.
class HookRun {
 public:
  HookRun(const Environment& env, std::filesystem::path home, std::string own, StopPayload payload)
      : env_(env), home_(std::move(home)), own_(std::move(own)), payload_(std::move(payload)) {}

  HookOutcome run() {
    [[maybe_unused]] const seam::Hold held = seam::hook_turn_begins(home_);
    const std::optional<SentinelReading> at_once = read_sentinel_at_once(home_);
    if (at_once && at_once->kind == SentinelReading::Kind::version && is_own(at_once->version)) {
      return after_quiet(HookOutcome::equal);
    }
    // Past the quiet path the run may write.
    ignore_write_signals();
    const SentinelReading seen =
        at_once && at_once->kind == SentinelReading::Kind::missing ? *at_once : read_sentinel(home_);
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
    if (!perch || !seam::may_deliver(home_, *perch)) return HookOutcome::no_perch;
    deliver(seen.version, *perch);
    return HookOutcome::emitted;
  }

  bool is_own(const std::string& recorded) const {
    return recorded == own_ || seam::recorded_counts_as_own(recorded, own_);
  }

  void deliver(const std::string& old_version, const std::string& perch) {
    std::optional<std::filesystem::path> plugin_root;
    if (env_.plugin_root) plugin_root = *env_.plugin_root;
    const ChangelogSpan span = read_changelog_span(plugin_root, old_version, own_);
    const std::string old_date = span.old_date.value_or(std::string(kUnknownDate));
    const std::string new_date = span.new_date.value_or(std::string(kUnknownDate));
    const std::string shown_old = seam::shown_old_version(old_version, own_, plugin_root);
    const std::string block = render_block({shown_old, own_, span.step_count, old_date, new_date});
    // Row first, sentinel after: a crash between them shows the notice
    // again rather than never. A sentinel that could not be rewritten finds
    // this transition's row on the next turn, which then only retries it.
    enqueue_message_once(resolve_spool_path(home_, perch), kVersionChangeSender, block,
                         transition_marks(old_version, own_));
    write_sentinel(home_, own_);
    seam::delivered(home_, perch, own_);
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
    seam::hook_idle_succeeded();
  } catch (const std::exception& e) {
    report_problem("hook-idle", e.what());
  } catch (...) {
    report_problem("hook-idle", "unexpected failure");
  }
  return 0;
}

}  // namespace vesk
