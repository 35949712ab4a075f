#pragma once
// A command for the tool under test: program, arguments, environment changes
// and an optional standard-input payload. Operations change the command and
// give it back, so calls chain. Nothing goes through a shell.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/exec_vectors.h"

namespace runner {

// How the tool gets its standard streams: pipes to the suite (the host's
// way), or as some other starter gives them. `closed`: the descriptor is
// not open in the tool, so the first file it opens takes its number;
// `held_open`: the payload is written, then the pipe stays open until the
// tool has exited; `reader_gone`: a pipe whose reading end closed before
// the tool started, so a write there raises SIGPIPE (or fails with EPIPE).
enum class InputEnd { pipe, closed, held_open };
enum class OutputEnd { pipe, closed, reader_gone };

class ToolCommand {
 public:
  explicit ToolCommand(std::filesystem::path program) : program_(std::move(program)) {}

  ToolCommand& arg(std::string_view argument);
  // A later change of a name replaces an earlier one; unchanged names are
  // inherited from the suite's environment at the moment of the run.
  ToolCommand& env(std::string_view name, std::string_view value);
  ToolCommand& env(std::string_view name, const std::filesystem::path& value);
  // A string literal would otherwise match both overloads above.
  ToolCommand& env(std::string_view name, const char* value) { return env(name, std::string_view(value)); }
  ToolCommand& env_remove(std::string_view name);
  ToolCommand& payload(std::string_view bytes);  // replaces an earlier payload
  // Where the tool runs; without one, in the suite's own working directory.
  ToolCommand& working_directory(std::filesystem::path dir);
  // How long what the tool left running may go on once the tool has
  // exited and its output ended, before it is ended (default: not at all),
  // for a caller that judges what such a process did.
  ToolCommand& linger(std::chrono::milliseconds up_to) {
    linger_ = up_to;
    return *this;
  }
  ToolCommand& input_end(InputEnd end) {
    input_end_ = end;
    return *this;
  }
  ToolCommand& output_end(OutputEnd end) {
    output_end_ = end;
    return *this;
  }
  ToolCommand& errors_end(OutputEnd end) {
    errors_end_ = end;
    return *this;
  }
  // The same environment, payload and working directory for another
  // program and arguments (a wrapper, a limit program).
  ToolCommand with_program(std::filesystem::path program, std::vector<std::string> arguments) const;

  const std::filesystem::path& program() const noexcept { return program_; }
  const std::vector<std::string>& args() const noexcept { return args_; }
  // In order of first change; nullopt marks a removal.
  const toolkit::EnvChanges& env_changes() const noexcept {
    return env_changes_;
  }
  const std::optional<std::string>& payload_bytes() const noexcept { return payload_; }
  const std::optional<std::filesystem::path>& working_directory() const noexcept { return working_directory_; }
  std::chrono::milliseconds linger() const noexcept { return linger_; }
  InputEnd input_end() const noexcept { return input_end_; }
  OutputEnd output_end() const noexcept { return output_end_; }
  OutputEnd errors_end() const noexcept { return errors_end_; }
  // The streams in words when they are not the three pipes ("standard
  // input closed, ..."), else empty.
  std::string stream_words() const;

 private:
  std::filesystem::path program_;
  std::vector<std::string> args_;
  toolkit::EnvChanges env_changes_;
  std::optional<std::string> payload_;
  std::optional<std::filesystem::path> working_directory_;
  std::chrono::milliseconds linger_{0};
  InputEnd input_end_ = InputEnd::pipe;
  OutputEnd output_end_ = OutputEnd::pipe;
  OutputEnd errors_end_ = OutputEnd::pipe;
};

}  // namespace runner
