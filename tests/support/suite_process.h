#pragma once
// Test-only: the suite's own executable run as a child, with its standard
// output and error on one pipe, a few variables changed, and its peak memory
// taken from wait4. Every wait is bounded, so a fault shows as a failure.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The variables by which a run is sharded: a suite started here gets them
// only when the test names them.
inline constexpr const char* kShardVariables[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "TEST_TOTAL_SHARDS",
                                                  "TEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE"};

struct SuiteResult {
  int wait_status = 0;
  std::string output;            // standard output and error together
  long peak_kilobytes = 0;       // ru_maxrss of the suite
};

class SuiteProcess {
 public:
  // Starts build/bin/<suite> with `arguments` in the current directory;
  // `variables` are set on top of this process's environment. With
  // `on_terminal` its output goes to a pseudo-terminal, not a pipe, which is
  // its controlling terminal, in a session of its own.
  SuiteProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables,
               bool on_terminal = false, std::string_view suite = "version_changelog");
  ~SuiteProcess();  // kills and reaps a suite still running
  SuiteProcess(const SuiteProcess&) = delete;
  SuiteProcess& operator=(const SuiteProcess&) = delete;

  pid_t pid() const noexcept { return pid_; }
  // The terminal's far end (on_terminal), for its modes.
  int output_fd() const noexcept { return output_fd_; }
  // Reads the output until a line feed has come; false at the end of the
  // output or after `limit`.
  bool read_line(std::chrono::seconds limit);
  // Closes this end of the output, as `| head -n 1` does once it has its line.
  void close_output();
  // Reads the output to its end and reaps the suite; absent when that takes
  // longer than `limit` (the suite is then killed).
  std::optional<SuiteResult> finish(std::chrono::seconds limit);

 private:
  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::string read_;  // what read_line read, handed on by finish
};

}  // namespace test_support
