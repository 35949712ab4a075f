#pragma once
// Faults that only the tool's inside can have, for the broken-tool matrix.
// Compiled in only with VESK_FAULT_SWITCH, which only the test build
// `vesk_faulty` defines; there VESK_FAULT names the one fault to commit. In
// the shipped vesk every fault is off at compile time.
//
//   no_sentinel_lock   the sentinel lock is not taken (sentinel_lock.cpp)
//   stop_hook_active_last_only  stop_hook_active honoured only as the
//                      payload's last member (payload.cpp)
//   prerelease_of_own_as_equal  a recorded pre-release of the own version
//                      counts as the own version (hook_idle.cpp)
//   build_metadata_as_first_install  a recorded version with build
//                      metadata counts as none (sentinel.cpp)
//   nested_session_id_first  a descriptor's first "session_id", at any
//                      depth, names its session (session_match.cpp)
//   old_version_from_changelog  the block's old version is the release
//                      below the new one in the changelog (hook_idle.cpp)
//   independent_choices  benign: what another tool may choose where the
//                      contract leaves it open: a lock file of another
//                      name, a line of its own on stderr after every
//                      hook-idle, perches passed over whose owner is gone,
//                      whose mode is neither listen nor live or whose
//                      vesk_id is not their directory's, a descriptor
//                      that is a link read through it, a block declined
//                      where the home or the perch takes no writes, a
//                      recorded version over 255 bytes read as none and
//                      not recorded by version-remind (exit 2), error texts
//                      of its own, a release listed twice counted as two
//                      steps, the spool column of extra_spool_column
//                      (sentinel_lock.cpp, hook_idle.cpp, perch.cpp,
//                      spool.cpp, sentinel.cpp, version_remind.cpp,
//                      changelog.cpp)
//   temp_file_every_turn  a new file in the home at every turn (hook_idle.cpp)
//   file_in_working_directory  a log file in the working directory, where
//                      that lies beside TMPDIR, so never in the source tree
//                      the sixteen run in (hook_idle.cpp)
//   rewrite_descriptor  the matched perch's info.json gets a member
//                      (hook_idle.cpp)
//   follow_sentinel_link  a sentinel link is written through (sentinel.cpp)
//   change_other_senders_row  other senders' rows marked as seen (spool.cpp)
//   extra_spool_column  benign: `messages` has a NOT NULL column without
//                      a default, filled on every insert (spool.cpp)
//   other_spool_choices  benign: a spool of another shape (columns in
//                      another order, a generated one among them, the id
//                      a plain column beside the rowid), in WAL journal
//                      mode when this tool makes it, -wal and -shm left
//                      beside it, a lock file of its own in the perch and
//                      one directly in `veskery` (spool.cpp, hook_idle.cpp)

// vesk_faulty compiles again only the files listed in kFaultSwitchSources
// (vesk/CMakeLists.txt); any other file that used the switch would keep it
// off there too.
#ifdef VESK_NO_FAULT_SWITCH
#error "a file that uses the fault switch must be listed in kFaultSwitchSources"
#endif

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace vesk {

#ifdef VESK_FAULT_SWITCH
inline constexpr bool kFaultSwitch = true;
#else
inline constexpr bool kFaultSwitch = false;
#endif

// independent_choices: the longest version that tool reads or records.
inline constexpr std::size_t kIndependentLongestVersion = 255;

// Use as `if constexpr (kFaultSwitch) { if (fault_chosen("name")) ... }`, so
// that without the switch not even the fault's name is compiled in.
inline bool fault_chosen(std::string_view fault) noexcept {
  const char* chosen = std::getenv("VESK_FAULT");
  return chosen != nullptr && fault == chosen;
}

}  // namespace vesk
