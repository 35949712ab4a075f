/*
 * Collects each fact with a small helper from the C library, the kernel or /proc; a helper that
 * cannot read its fact gives an empty text or 0 and does not stop the bench.
 */
#include "bench/machine_info.h"

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

namespace bench {

namespace {

std::string local_date() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (::localtime_r(&now, &parts) == nullptr) return "";
  char buffer[64];
  // strftime gives 0 when the text does not fit, which makes an empty date.
  std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M %Z", &parts);
  return std::string(buffer, n);
}

std::string cpu_model() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // Only the first processor's line is used; the value starts after the colon and its spaces.
    if (line.rfind("model name", 0) != 0) continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    std::size_t start = line.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "";
}

std::string kernel_release() {
  utsname name{};
  if (::uname(&name) != 0) return "";
  return name.release;
}

std::string load_average() {
  std::ifstream loadavg("/proc/loadavg");
  std::string one_minute;
  loadavg >> one_minute;
  return one_minute;
}

long usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Reads this process's affinity mask: with 16 cores online and taskset -c 0-3 the count is 4.
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

}  // namespace

MachineInfo machine_info() {
  return MachineInfo{local_date(), ::sysconf(_SC_NPROCESSORS_ONLN), usable_cores(), cpu_model(), kernel_release(),
                     load_average()};
}

}  // namespace bench
