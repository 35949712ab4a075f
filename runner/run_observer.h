#pragma once
// What the runner tells whoever drives it about each tool run, and asks of
// it. The runner knows no harness: the harness implements RunObserver and
// installs it, with a RunObserverScope, on the thread that runs a case.
// Where none is installed (unit tests, the bench) a run is numbered 1, its
// record and replay material are dropped and its time is not summed.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace runner {

// What a replay needs of one run, exactly as the tool got it.
struct ReplayRun {
  std::size_t number = 0;                 // 1-based, in the case's order
  std::vector<std::string> argv;          // argv[0] is the program's path
  std::vector<std::string> environment;   // NAME=VALUE, the tool's whole environment
  std::filesystem::path working_directory;
  std::string payload;                    // empty: standard input closed at once
  std::string stdout_bytes;               // as captured
  std::string stderr_bytes;
  std::string status;                     // in words, "exit code 3"
  std::string time_limit;                 // in seconds, "60" or "1.5"
};

class RunObserver {
 public:
  // Called just before a run starts; the run's number in its case, from 1.
  virtual std::size_t run_starting() = 0;
  // True when run_ended wants the replay material.
  virtual bool replay_wanted() const = 0;
  // The run's rendered record, and its replay material when replay_wanted()
  // (else null).
  virtual void run_ended(std::string record, const ReplayRun* replay) = 0;
  // The environment a run's environment is shown against.
  virtual std::vector<std::string> shown_environment() const = 0;
  // The wall time of one run.
  virtual void run_time(double seconds) = 0;

 protected:
  ~RunObserver() = default;
};

// The observer installed on this thread, or null.
RunObserver* run_observer() noexcept;

// Installs `observer` on this thread for the scope's life, and puts the
// previous one back afterwards.
class RunObserverScope {
 public:
  explicit RunObserverScope(RunObserver& observer) noexcept;
  ~RunObserverScope();
  RunObserverScope(const RunObserverScope&) = delete;
  RunObserverScope& operator=(const RunObserverScope&) = delete;

 private:
  RunObserver* previous_;
};

}  // namespace runner
