#pragma once
// The pieces every spawn here shares: a close-on-exec pipe, the spawn
// attributes the suite gives the tool (own process group, default SIGPIPE,
// empty signal mask), and a wait that retries on EINTR.

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "tool/unique_fd.h"

namespace bench {

using tool::UniqueFd;

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

Pipe make_pipe();  // throws std::system_error

void write_all(int fd, std::string_view bytes);  // throws std::system_error

class SpawnActions {
 public:
  SpawnActions();
  ~SpawnActions();
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  void dup_to(int fd, int target);
  void open_null(int target);
  void chdir(const std::string& directory);
  const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes();  // own process group, default SIGPIPE, empty mask
  ~SpawnAttributes();
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const noexcept { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

pid_t spawn(const std::string& program, const SpawnActions& actions, const SpawnAttributes& attributes,
            char* const argv[], char* const envp[]);  // throws std::system_error

int wait_for(pid_t pid);  // the wait status; throws std::system_error

// "exit status: 3" or "signal: 9".
std::string describe_status(int wait_status);

}  // namespace bench
