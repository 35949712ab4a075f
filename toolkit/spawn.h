#pragma once
// Starting a child process: the project's one posix_spawn call, its file
// actions and attributes, and the wait. Every call throws std::system_error.

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>

namespace toolkit {

class SpawnActions {
 public:
  SpawnActions();
  ~SpawnActions();
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  void dup_to(int fd, int target);
  void open(int target, const std::string& path, int flags);
  void open_null(int target) { open(target, "/dev/null", O_RDWR); }
  // Leaves `target` closed in the child: a stream it starts without.
  void close(int target);
  void chdir(const std::string& directory);
  // Closes every descriptor from `lowest` up, those this process inherited
  // without O_CLOEXEC too (a terminal a shell left open, a jobserver's pipe).
  void close_from(int lowest);
  const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// What a tool under test starts with: a session of its own, and so a process
// group of its own (a time limit reaches everything it started) and no
// controlling terminal (/dev/tty cannot be opened, so the tool can neither
// write to the user's terminal nor change its modes); the default SIGPIPE
// and an empty signal mask, whatever the spawning process blocks or ignores.
class SpawnAttributes {
 public:
  SpawnAttributes();
  ~SpawnAttributes();
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const noexcept { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Without attributes the child inherits this process's group, mask and
// dispositions.
pid_t spawn(const std::string& program, const SpawnActions& actions, const SpawnAttributes* attributes,
            char* const argv[], char* const envp[]);

// Reaps the child, retrying on EINTR; its wait status.
int wait_for_exit(pid_t pid);

}  // namespace toolkit
