#pragma once
// The record of one tool run, as plain data: what the tool got (argument
// vector, whole environment, working directory, payload), how it ended (in
// words), its wall time and time limit, and both output streams as they
// were captured, with the number of bytes the tool wrote. The runner makes
// one for every run and hands it to the observer (run_observer.h); the
// harness renders the failure report's text and the replay script from it.
// The streams are views of what the run keeps (up to 4 MiB each, which a
// copy would double): valid while the observer is told, not after.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

struct RecordedStream {
  std::string_view bytes;   // as captured (at most what the run kept)
  std::uint64_t total = 0;  // bytes the tool wrote, captured or not
};

struct RunRecord {
  std::vector<std::string> argv;         // argv[0] is the program as the command named it
  std::vector<std::string> environment;  // NAME=VALUE, the tool's whole environment
  std::filesystem::path working_directory;
  std::optional<std::string> payload;    // none: standard input closed at once
  std::string streams;                   // how the streams were given when not as pipes (ToolCommand::stream_words)
  std::string status;                    // in words: "exit code 3", "timed out after 60 s"
  double seconds = 0;                    // wall time
  std::chrono::milliseconds time_limit{0};
  RecordedStream out;
  RecordedStream err;
};

// "exit code 3", "signal 11 (SIGSEGV)"; a wait status as waitpid gives it.
std::string status_words(int wait_status);

// "timed out after 2 s"; whole seconds, or a decimal fraction ("1.5").
std::string timed_out_words(std::chrono::milliseconds limit);
// "but a process it left behind still held its output open after 2 s".
std::string held_open_words(std::chrono::milliseconds limit);
std::string seconds_text(std::chrono::milliseconds limit);

}  // namespace runner
