#pragma once
// The suite as the reaper of what its tools leave behind. A tool's process
// group is killed after each run, but a process that left the group (setsid)
// is out of its reach. Once this process is the child subreaper, every
// orphaned descendant of a tool becomes its child instead of init's, and a
// run can end them all.
//
// Ending "every child left" is only right in a process whose tool runs never
// overlap and that starts no other children: the suite, where every run
// holds ENV_LOCK. A process that runs tools side by side (the broken-tool
// matrix) must not adopt orphans; there the sweep does nothing.

namespace tool {

// Makes this process the reaper of its orphaned descendants, for good. False,
// with errno set, when the system refused.
bool adopt_orphans() noexcept;

// In a process that adopts orphans: SIGKILL to every child still left (a
// tool's own has been reaped by then), reaping each, then the same for the
// children those leave, until none is left. Elsewhere: nothing.
void end_adopted_orphans() noexcept;

}  // namespace tool
