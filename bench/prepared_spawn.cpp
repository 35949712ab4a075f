#include "bench/prepared_spawn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "bench/child_process.h"

extern char** environ;

namespace bench {

namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The payload goes into the pipe before the child starts, so it must fit in
// the pipe's buffer (64 KiB on Linux) or the write would block.
constexpr std::size_t kMaxPayload = 4096;

}  // namespace

std::vector<std::string> child_environment(const tool::ToolCommand& command) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view name = name_of(*entry);
    bool changed = std::any_of(command.env_changes().begin(), command.env_changes().end(),
                               [&](const auto& change) { return change.first == name; });
    if (!changed) env.emplace_back(*entry);
  }
  for (const auto& [name, value] : command.env_changes()) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

PreparedSpawn::PreparedSpawn(const tool::ToolCommand& command)
    : PreparedSpawn(command.program(), command) {}

PreparedSpawn::PreparedSpawn(const std::filesystem::path& program, const tool::ToolCommand& like)
    : program_(program.native()), env_(child_environment(like)), payload_(like.payload_bytes()) {
  if (payload_ && payload_->size() > kMaxPayload) throw std::invalid_argument("payload too large to pre-fill");
  argv_.push_back(program_);
  argv_.insert(argv_.end(), like.args().begin(), like.args().end());
  build_pointers();
}

void PreparedSpawn::build_pointers() {
  for (auto& a : argv_) argv_ptrs_.push_back(a.data());
  argv_ptrs_.push_back(nullptr);
  for (auto& e : env_) env_ptrs_.push_back(e.data());
  env_ptrs_.push_back(nullptr);
}

double PreparedSpawn::run_timed() const {
  Pipe input = make_pipe();
  if (payload_) write_all(input.write_end.get(), *payload_);
  input.write_end.reset();  // the child reads the payload, then end of input

  SpawnActions actions;
  actions.dup_to(input.read_end.get(), STDIN_FILENO);
  actions.open_null(STDOUT_FILENO);
  actions.open_null(STDERR_FILENO);
  SpawnAttributes attributes;

  auto start = std::chrono::steady_clock::now();
  pid_t pid = spawn(program_, actions, attributes, argv_ptrs_.data(), env_ptrs_.data());
  int status = wait_for(pid);
  auto end = std::chrono::steady_clock::now();

  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(program_ + " ended with " + describe_status(status));
  }
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace bench
