/*
 * Checks a version and, when it is acceptable, writes it to the sentinel while a lock on the home
 * is held. A refused or unrecordable version returns before the home is resolved, so no directory
 * is created for it. Exceptions from the recording steps end as a reported problem and an exit
 * status.
 */
#include "vesk/version_remind.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "vesk/diagnostics.h"
#include "vesk/seams.h"
#include "vesk/sentinel.h"
#include "vesk/sentinel_lock.h"
#include "vesk/tav_home.h"

namespace vesk {

namespace {

constexpr std::string_view kCommand = "version-remind";

void record(const Environment& env, std::string_view version) {
  const auto home = resolve_tav_home(env.tav_home, env.home);
  if (!home) throw std::runtime_error("neither TAV_HOME nor HOME is set");
  // The lock lives in this directory, so the directory has to exist first.
  ensure_tav_home(*home);
  SentinelLock lock(*home);
  write_sentinel(*home, version);
}

}  // namespace

int version_remind_main(const Environment& env, std::string_view version) noexcept {
  try {
    if (const auto refused = seam::version_refused(version)) {
      report_problem(kCommand, refused->problem);
      return refused->exit_status;
    }
    // A version too long for the sentinel would be recorded, found
    // unusable by the next hook, and its notice lost.
    if (!is_recordable_version(version)) {
      report_problem(kCommand, display_escaped(version) +
                                   " is not a valid semver version "
                                   "(MAJOR.MINOR.PATCH, optionally -PRERELEASE and +BUILD, at most " +
                                   std::to_string(kMaxRecordedVersionSize) + " bytes)");
      return kExitInvalidVersion;
    }
    record(env, version);
    return 0;
  } catch (const std::exception& e) {
    report_problem(kCommand, e.what());
  } catch (...) {
    report_problem(kCommand, "unexpected failure");
  }
  // Only the handlers lead here, since each path through the try block returns or throws.
  return kExitNotRecorded;
}

}  // namespace vesk
