/*
 * Starts one prepared command again and again and times each start. The constructors turn a
 * ToolCommand into owned strings and the null-terminated pointer arrays that spawn takes, so a run
 * builds neither. run_timed then makes a fresh pipe, fills it, spawns the child and waits, and
 * leaves the members unchanged.
 */
#include "bench/prepared_spawn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "bench/child_process.h"
#include "runner/child_environment.h"
#include "toolkit/pipe.h"
#include "toolkit/spawn.h"
#include "toolkit/write_all.h"

namespace bench {

namespace {

// The payload goes into the pipe before the child starts, so it must fit in
// the pipe's buffer (64 KiB on Linux) or the write would block.
constexpr std::size_t kMaxPayload = 4096;

}  // namespace

PreparedSpawn::PreparedSpawn(const runner::ToolCommand& command)
    : PreparedSpawn(command.program(), command) {}

PreparedSpawn::PreparedSpawn(const std::filesystem::path& program, const runner::ToolCommand& like)
    : program_(program.native()), env_(runner::child_environment(like).value()), payload_(like.payload_bytes()) {
  // Checked here once, so run_timed can write the payload with no reader on the pipe yet.
  if (payload_ && payload_->size() > kMaxPayload) throw std::invalid_argument("payload too large to pre-fill");
  argv_.push_back(program_);
  argv_.insert(argv_.end(), like.args().begin(), like.args().end());
  build_pointers();
}

void PreparedSpawn::build_pointers() {
  // The pointers lead into the strings of argv_ and env_, so neither vector may change once this
  // has run.
  for (auto& a : argv_) argv_ptrs_.push_back(a.data());
  argv_ptrs_.push_back(nullptr);
  for (auto& e : env_) env_ptrs_.push_back(e.data());
  env_ptrs_.push_back(nullptr);
}

double PreparedSpawn::run_timed() const {
  toolkit::Pipe input = toolkit::make_pipe();
  if (payload_) toolkit::write_all_or_throw(input.write.get(), *payload_, "write");
  input.write.reset();  // the child reads the payload, then end of input

  toolkit::SpawnActions actions;
  actions.dup_to(input.read.get(), STDIN_FILENO);
  actions.open_null(STDOUT_FILENO);
  actions.open_null(STDERR_FILENO);
  const toolkit::SpawnAttributes attributes;

  // The clock starts after the pipe is filled and the actions are set up, so only spawn and wait
  // are counted.
  auto start = std::chrono::steady_clock::now();
  pid_t pid = toolkit::spawn(program_, actions, &attributes, argv_ptrs_.data(), env_ptrs_.data());
  int status = toolkit::wait_for_exit(pid);
  auto end = std::chrono::steady_clock::now();

  // A child ended by a signal or with a non-zero code gives no timing, so a failed run can't pass
  // for a fast one.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(program_ + " ended with " + describe_status(status));
  }
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace bench
