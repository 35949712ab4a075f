#pragma once
// Test-only: whether a process still runs, and the pids a stand-in tool
// noted, one a line.

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
inline bool process_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const auto state = line.rfind(") ");
  return state != std::string::npos && line[state + 2] == 'Z';
}

// The pids in a file of one pid a line; empty when there is no file.
inline std::vector<pid_t> read_pids(const std::filesystem::path& file) {
  std::vector<pid_t> pids;
  std::ifstream in(file);
  for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
  return pids;
}

}  // namespace test_support
