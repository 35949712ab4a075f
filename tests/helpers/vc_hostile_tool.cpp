// A hostile stand-in for vesk, for the tests that run the whole suite against
// it. VC_HOSTILE_MODE picks what it does whatever the arguments; every
// process it starts appends its pid to the file VC_HOSTILE_PIDS names:
//   flood      100 MB to each of stdout and stderr, then exit 0
//   survivors  leave three sleepers behind, all with the pipes closed: one in
//              the group, one that left it with setsid and a child of that
//              one; then exit 0
//   hang       leave a setsid sleeper that holds the pipes, then sleep
//   controls   an escape sequence and other control characters on stdout, exit 0

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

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

// Forks a sleeper; `setup` runs in it first. Returns in the parent only.
template <class Setup>
void fork_sleeper(Setup setup) {
  const pid_t pid = ::fork();
  if (pid < 0) std::_Exit(3);
  if (pid > 0) return;
  setup();
  note_pid();
  sleep_forever();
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
  if (mode == "hang") hang();
  if (mode == "controls") return controls();
  write_all(STDERR_FILENO, "vc_hostile_tool: unknown VC_HOSTILE_MODE\n");
  return 2;
}
