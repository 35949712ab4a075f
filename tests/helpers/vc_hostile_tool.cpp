// A hostile stand-in for vesk, for the tests that run the whole suite against
// it, and for the run tests. VC_HOSTILE_MODE picks what it does whatever the
// arguments; it and every process it starts append their pids to the file
// VC_HOSTILE_PIDS names, the sleepers before the tool goes on:
//   flood      100 MB to each of stdout and stderr, then exit 0
//   survivors  leave three sleepers behind, all with the pipes closed: one in
//              the group, one that left it with setsid and a child of that
//              one; then exit 0
//   holder     leave a setsid sleeper that holds the pipes, then exit 0
//   hang       leave a setsid sleeper that holds the pipes, then sleep
//   controls   an escape sequence and other control characters on stdout, exit 0

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "toolkit/write_all.h"

namespace {

using toolkit::write_all;

void note_pid() {
  const char* file = std::getenv("VC_HOSTILE_PIDS");
  if (file == nullptr) return;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  write_all(fd, std::to_string(::getpid()) + "\n");  // one write: lines never mix
  ::close(fd);
}

[[noreturn]] void sleep_forever() {
  for (;;) ::pause();
}

void close_stdio() {
  for (int fd = 0; fd <= 2; ++fd) ::close(fd);
}

// Forks a sleeper; `setup` runs in it first (and may fork sleepers of its
// own). Returns in the parent once the sleeper and all it started have noted
// their pids: the sleeper says so with one byte on a pipe.
template <class Setup>
void fork_sleeper(Setup setup) {
  int ready[2];
  if (::pipe(ready) != 0) std::_Exit(3);
  const pid_t pid = ::fork();
  if (pid < 0) std::_Exit(3);
  if (pid == 0) {
    ::close(ready[0]);
    setup();
    note_pid();
    write_all(ready[1], "r");
    ::close(ready[1]);
    sleep_forever();
  }
  ::close(ready[1]);
  char byte;
  while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(ready[0]);
}

int flood() {
  const std::string chunk(64 * 1024, 'f');
  for (std::size_t done = 0; done < 100'000'000; done += chunk.size()) {
    if (!write_all(STDOUT_FILENO, chunk) || !write_all(STDERR_FILENO, chunk)) return 1;
  }
  return 0;
}

int survivors() {
  fork_sleeper(close_stdio);
  fork_sleeper([] {
    close_stdio();
    ::setsid();
    fork_sleeper([] {});
  });
  return 0;
}

int holder() {
  fork_sleeper([] { ::setsid(); });
  return 0;
}

[[noreturn]] void hang() {
  fork_sleeper([] { ::setsid(); });
  sleep_forever();
}

int controls() { return write_all(STDOUT_FILENO, "\x1b[2J\x1b]0;owned\x07 \r\x7f\xc2\x9b" "1m\tend\n") ? 0 : 1; }

}  // namespace

int main() {
  note_pid();
  const char* mode_variable = std::getenv("VC_HOSTILE_MODE");
  const std::string_view mode = mode_variable != nullptr ? mode_variable : "";
  if (mode == "flood") return flood();
  if (mode == "survivors") return survivors();
  if (mode == "holder") return holder();
  if (mode == "hang") hang();
  if (mode == "controls") return controls();
  write_all(STDERR_FILENO, "vc_hostile_tool: unknown VC_HOSTILE_MODE\n");
  return 2;
}
