#pragma once
// The suite as the reaper of what its tools leave behind. A tool's process
// group is killed after each run, but a process that left the group (setsid)
// is out of its reach. Once this process is the child subreaper, every
// orphaned descendant of a tool becomes its child instead of init's, and a
// run can end them all.
//
// Ending "every child left" is only right in a process that starts no other
// children and whose tool runs never overlap, or overlap only inside an
// OverlappingRuns: the suites, where every run holds ENV_LOCK. A process that
// runs whole suites side by side (the broken-tool matrix) must not adopt
// orphans; there the sweep does nothing.

#include <iosfwd>
#include <mutex>

namespace runner {

// Makes this process the reaper of its orphaned descendants, for good. False,
// with errno set, when the system refused.
bool adopt_orphans() noexcept;

// The same for a suite's entry: when the system refuses, one warning line
// on `err`, and the cases still run (only what left a tool's group escapes).
void adopt_orphans_or_warn(std::ostream& err);

// In a process that adopts orphans: SIGKILL to every child still left (a
// tool's own has been reaped by then), and once each has exited, what is
// installed to look at them first (before_reaping.h), then reaping each;
// then the same for the children those leave, until none is left.
// Elsewhere, and while runs overlap (OverlappingRuns): nothing.
void end_adopted_orphans() noexcept;

// The last resort of a second signal (toolkit/interrupt.h), which ends the
// suite while runs may still go: every child left, running or not, and the
// group or session it leads get SIGKILL and are reaped, then the same for
// the children those leave, until none is left; overlapping runs or not.
// It takes the spawn permit for good first, so no child starts after it.
void end_every_child() noexcept;

// Held while a child is started (ChildProcess): a tool started while the
// last resort ended every child would outlive the suite.
std::unique_lock<std::mutex> spawn_permit();

// Held around tool runs started side by side: the end of one of them must
// not end the children of the others, so the sweep waits until the last
// holder goes, which then ends every orphan the runs left.
class OverlappingRuns {
 public:
  OverlappingRuns() noexcept;
  ~OverlappingRuns();
  OverlappingRuns(const OverlappingRuns&) = delete;
  OverlappingRuns& operator=(const OverlappingRuns&) = delete;
};

}  // namespace runner
