#pragma once
// What the reader of a table needs to weigh it: when, on how many cores, on
// which processor and kernel, and how busy the machine was.

#include <string>

namespace bench {

struct MachineInfo {
  std::string date;       // local time, "2026-11-02 14:05 UTC"
  long cores = 0;         // online processors
  long usable_cores = 0;  // of those, the ones this process may run on (taskset)
  std::string cpu_model;  // from /proc/cpuinfo, or empty
  std::string kernel;     // uname release
  std::string load;       // the load average over the last minute, at the start; or empty
};

MachineInfo machine_info();

}  // namespace bench
