#pragma once
// Test-only: reading the bench's goal table back, as its tests judge it.

#include <sstream>
#include <string>

namespace bench_test {

// The verdict cell of the goal row whose text starts with `goal`.
inline std::string verdict(const std::string& report, const std::string& goal) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("| " + goal)) return line.substr(line.rfind('|', line.size() - 2) + 2);
  }
  return "no row for " + goal;
}

}  // namespace bench_test
