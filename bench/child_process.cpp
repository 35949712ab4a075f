#include "bench/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace bench {

namespace {

[[noreturn]] void throw_errno(int error_number, const char* what) {
  throw std::system_error(error_number, std::generic_category(), what);
}

void check(int result, const char* what) {
  if (result != 0) throw_errno(result, what);  // the posix_spawn family returns the error
}

}  // namespace

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw_errno(errno, "pipe2");
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno, "write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

SpawnActions::SpawnActions() { check(posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init"); }
SpawnActions::~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }

void SpawnActions::dup_to(int fd, int target) {
  check(posix_spawn_file_actions_adddup2(&actions_, fd, target), "posix_spawn_file_actions_adddup2");
}

void SpawnActions::open_null(int target) {
  check(posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", O_RDWR, 0),
        "posix_spawn_file_actions_addopen");
}

void SpawnActions::chdir(const std::string& directory) {
  check(posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str()), "posix_spawn_file_actions_addchdir_np");
}

SpawnAttributes::SpawnAttributes() {
  check(posix_spawnattr_init(&attributes_), "posix_spawnattr_init");
  sigset_t empty;
  sigset_t pipe_only;
  sigemptyset(&empty);
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  check(posix_spawnattr_setsigmask(&attributes_, &empty), "posix_spawnattr_setsigmask");
  check(posix_spawnattr_setsigdefault(&attributes_, &pipe_only), "posix_spawnattr_setsigdefault");
  check(posix_spawnattr_setpgroup(&attributes_, 0), "posix_spawnattr_setpgroup");
  check(posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP),
        "posix_spawnattr_setflags");
}

SpawnAttributes::~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }

pid_t spawn(const std::string& program, const SpawnActions& actions, const SpawnAttributes& attributes,
            char* const argv[], char* const envp[]) {
  pid_t pid = 0;
  check(posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv, envp), "posix_spawn");
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw_errno(errno, "waitpid");
  }
  return status;
}

std::string describe_status(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) return "signal: " + std::to_string(WTERMSIG(wait_status));
  return "wait status " + std::to_string(wait_status);
}

}  // namespace bench
