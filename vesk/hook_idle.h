#pragma once
// `vesk hook-idle`: the host's Stop hook, run after every turn.
//
// Decisions in this order, each cheap check before any costly one:
//  1. VESK_ECHO_COMMUNE set: return before reading anything.
//  2. The payload (standard input, at most 1 MiB, else empty);
//     stop_hook_active true: return.
//  3. Own version: TAV_OVERRIDE_PKG_VERSION, else the built-in one; an
//     invalid override is a problem and nothing changes.
//  4. The sentinel, read without the lock. Equal to the own version: the
//     quiet path, nothing is written and no lock taken.
//  5. Missing or unusable (not JSON, no string version, not a semantic
//     version): a first install; the sentinel is written, nothing queued.
//  6. Otherwise a mismatch: find the session's perch; none (or no session
//     id): nothing changes and no lock is taken.
//  7. Under the sentinel lock the sentinel is read again and the decision
//     made anew, so that of concurrent hooks only one queues the block:
//     count the steps in the changelog, render the block, queue it into the
//     perch's spool, then rewrite the sentinel. A failed enqueue leaves the
//     sentinel alone, so the next turn delivers. A block for the same old
//     and new version already queued is not queued again: a sentinel whose
//     rewrite failed is only retried.
//  8. Emitted: return. Only on the equal and first-install paths may the
//     echo commune start (spawn_echo_commune_if_live).
// SQLite and the changelog are touched only when a block is queued.

#include <functional>
#include <string_view>

#include "vesk/environment.h"
#include "vesk/payload.h"

namespace vesk {

enum class HookOutcome {
  echo_commune_guard,
  stop_hook_active,
  equal,
  first_install,
  no_perch,
  emitted,
};

// Throws std::exception on a problem (unwritable home, a spool that is not
// SQLite, a full disk, an invalid override version).
HookOutcome run_hook_idle(const Environment& env, const std::function<StopPayload()>& read_payload,
                          std::string_view builtin_version);

// The command: reads the payload from standard input, reports a problem as
// one line on standard error, never writes to standard output, returns 0.
int hook_idle_main(const Environment& env) noexcept;

}  // namespace vesk
