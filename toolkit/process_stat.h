#pragma once
// What /proc/PID/stat says of a process that the suite asks about: its
// state, its parent and when it started. Read with one read() and parsed in
// place, since the machine-wide watch asks for each writer of each event.

#include <sys/types.h>

#include <optional>

namespace toolkit {

struct ProcessStat {
  char state = '?';                  // field 3: R, S, Z, ...
  pid_t parent = -1;                 // field 4
  unsigned long long start_time = 0;  // field 22, in clock ticks since boot
};

// Absent when the process is gone or its line cannot be read. The name in
// field 2 may hold blanks and parentheses, so fields are counted after its
// last ')'. Pids come round again fast on a busy machine: the start time
// tells a pid's processes apart.
std::optional<ProcessStat> process_stat(pid_t pid) noexcept;

}  // namespace toolkit
