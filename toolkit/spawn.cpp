/*
 * Wraps the posix_spawn family so that a refused call becomes a thrown system error. A caller
 * records file actions, which the child carries out in the order they were added, may add
 * attributes for a new session and reset signal state, and hands both to spawn. The returned pid
 * goes to wait_for_exit, which reaps the child.
 */
#include "toolkit/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "toolkit/system_error.h"

namespace toolkit {

namespace {

// The posix_spawn family reports its error as the result, not in errno.
void check_spawn_call(int result, const char* what) {
  if (result != 0) throw_system_error(result, what);
}

}  // namespace

SpawnActions::SpawnActions() {
  check_spawn_call(::posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
}
SpawnActions::~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }

void SpawnActions::dup_to(int fd, int target) {
  check_spawn_call(::posix_spawn_file_actions_adddup2(&actions_, fd, target), "posix_spawn_file_actions_adddup2");
}

void SpawnActions::open(int target, const std::string& path, int flags) {
  // The mode counts only when the flags create the file, and the umask still applies.
  check_spawn_call(::posix_spawn_file_actions_addopen(&actions_, target, path.c_str(), flags, 0644),
                   "posix_spawn_file_actions_addopen");
}

void SpawnActions::close(int target) {
  check_spawn_call(::posix_spawn_file_actions_addclose(&actions_, target), "posix_spawn_file_actions_addclose");
}

void SpawnActions::chdir(const std::string& directory) {
  check_spawn_call(::posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str()),
                   "posix_spawn_file_actions_addchdir_np");
}

// Takes effect at its place in the sequence: a dup_to whose source is at or above `lowest` must be
// recorded earlier.
void SpawnActions::close_from(int lowest) {
  check_spawn_call(::posix_spawn_file_actions_addclosefrom_np(&actions_, lowest),
                   "posix_spawn_file_actions_addclosefrom_np");
}

SpawnAttributes::SpawnAttributes() {
  check_spawn_call(::posix_spawnattr_init(&attributes_), "posix_spawnattr_init");
  sigset_t default_signals;
  sigset_t empty_mask;
  sigemptyset(&default_signals);
  // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default explicitly.
  sigaddset(&default_signals, SIGPIPE);
  // The child would otherwise inherit the spawning thread's mask, including the signals an
  // InterruptScope blocks there.
  sigemptyset(&empty_mask);
  // A throwing constructor never gets its destructor run, so the initialised attributes are
  // destroyed here.
  try {
    check_spawn_call(::posix_spawnattr_setsigdefault(&attributes_, &default_signals), "posix_spawnattr_setsigdefault");
    check_spawn_call(::posix_spawnattr_setsigmask(&attributes_, &empty_mask), "posix_spawnattr_setsigmask");
    check_spawn_call(::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                                  POSIX_SPAWN_SETSID),
                     "posix_spawnattr_setflags");
  } catch (...) {
    ::posix_spawnattr_destroy(&attributes_);
    throw;
  }
}

SpawnAttributes::~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }

pid_t spawn(const std::string& program, const SpawnActions& actions, const SpawnAttributes* attributes,
            char* const argv[], char* const envp[]) {
  pid_t pid = 0;
  // posix_spawn takes the program as a path and does not search PATH.
  check_spawn_call(::posix_spawn(&pid, program.c_str(), actions.get(),
                                 attributes != nullptr ? attributes->get() : nullptr, argv, envp),
                   "posix_spawn");
  return pid;
}

int wait_for_exit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw_system_error(errno, "waitpid");
  }
  // The raw wait status, to be taken apart with WIFEXITED and the like: exit code 3 arrives as
  // 768.
  return status;
}

}  // namespace toolkit
