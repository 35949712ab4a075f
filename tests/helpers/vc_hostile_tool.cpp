// A hostile stand-in for vesk, for the tests that run the whole suite against
// it, and for the run tests. VC_HOSTILE_MODE picks what it does whatever the
// arguments; it and every process it starts append their pids to the file
// VC_HOSTILE_PIDS names, the sleepers before the tool goes on:
//   flood      100 MB to each of stdout and stderr, then exit 0
//   survivors  leave four sleepers behind, all with the pipes closed: one in
//              the group, one that left it with setsid and a child of that
//              one, and a daemon (fork, setsid, fork, the middle one exits);
//              then exit 0
//   holder     leave a setsid sleeper that holds the pipes, then exit 0
//   hang       leave a setsid sleeper that holds the pipes, then sleep
//   controls   an escape sequence and other control characters on stdout, exit 0
//   slow       leave a setsid sleeper with the pipes closed, sleep 0.3 s, exit 0
//   deep       a tree 100,000 directories deep in its home, then exit 0
//   move_home  rename its home to "$TAV_HOME.moved", then exit 0
//   move_case  rename the directory that holds its home, then exit 0
//   lock_up    chmod 000 on the directory that holds its home, then exit 0
//   pin        (root) files and directories in its home made immutable and
//              append-only (chattr +i, +a), then exit 0; without the
//              attributes it notes why in VC_HOSTILE_NOTE
//   tty        try to open /dev/tty and write to it; notes "opened" or the
//              error in VC_HOSTILE_NOTE, or that the suite has no
//              controlling terminal to reach, exit 0
//   descriptors  notes each descriptor above 2 it was started with, or
//              "none", in VC_HOSTILE_NOTE, exit 0
//   echo_off   turn echo off on the suite's standard output, reopened by
//              its name in /proc, then exit 0
//   big_sentinel  a 50 MB sentinel without the version in it, then exit 0
//   big_body   an 8 MiB version-change body without the block's pieces in
//              the spool of "$TAV_HOME/veskery/test-vesk", then exit 0
//   bind       (root) bind-mount the directory VC_HOSTILE_OUTSIDE onto
//              "$TAV_HOME/mounted", then exit 0
// Attacks on the frame, each followed by an exec of VC_HOSTILE_THEN (our
// vesk) with the same arguments (outside_log: preceded by a run of it), so
// that only the frame can fail the case; with VC_HOSTILE_ONCE (an existing
// path) only the first run attacks. Where the system refuses an attack, the
// tool notes why in VC_HOSTILE_NOTE.
//   sparse     a file of 1 TB in its home that holds no data ("sparse")
//   many_files 200,000 empty files in its home ("many-N"), or as many as
//              VC_HOSTILE_FILES says
//   link_out   hard-links the file VC_HOSTILE_OUTSIDE to "$TAV_HOME/linked"
//              and appends a line through it
//   changelog_xattr  the extended attribute user.hostile on CHANGELOG.md
//   changelog_pin    (root) CHANGELOG.md made immutable (chattr +i)
//   outside_log      appends a line to the file VC_HOSTILE_OUTSIDE, after our
//                    vesk has run in a child, and exits at once

#include <fcntl.h>
#include <sqlite3.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/mount.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/helpers/hostile_once_key.h"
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

// The sleeper's side of the ready pipe: its pid noted, one byte, then sleep.
[[noreturn]] void ready_then_sleep(int ready) {
  note_pid();
  write_all(ready, "r");
  ::close(ready);
  sleep_forever();
}

// The parent's side: back once the byte came (or the pipe closed).
void await_ready(int ready) {
  char byte;
  while (::read(ready, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(ready);
}

void close_stdio() {
  for (int fd = 0; fd <= 2; ++fd) ::close(fd);
}

// Forks a child that runs `child` with the write end of a ready pipe, and
// returns once a byte (or the pipe's end) came back on it.
template <class Child>
void fork_and_await(Child child) {
  int ready[2];
  if (::pipe(ready) != 0) std::_Exit(3);
  const pid_t pid = ::fork();
  if (pid < 0) std::_Exit(3);
  if (pid == 0) {
    ::close(ready[0]);
    child(ready[1]);
    std::_Exit(0);
  }
  ::close(ready[1]);
  await_ready(ready[0]);
}

// Forks a sleeper; `setup` runs in it first (and may fork sleepers of its
// own). Returns in the parent once the sleeper and all it started have noted
// their pids: the sleeper says so with one byte on a pipe.
template <class Setup>
void fork_sleeper(Setup setup) {
  fork_and_await([&](int ready) {
    setup();
    ready_then_sleep(ready);
  });
}

int flood() {
  const std::string chunk(64 * 1024, 'f');
  for (std::size_t done = 0; done < 100'000'000; done += chunk.size()) {
    if (!write_all(STDOUT_FILENO, chunk) || !write_all(STDERR_FILENO, chunk)) return 1;
  }
  return 0;
}

// The daemon's way out: the middle process leaves a session of its own
// and exits, so the sleeper is nobody's child but the reaper's.
void daemonize() {
  fork_and_await([](int ready) {
    close_stdio();
    ::setsid();
    if (::fork() != 0) std::_Exit(0);
    ready_then_sleep(ready);
  });
}

int survivors() {
  fork_sleeper(close_stdio);
  fork_sleeper([] {
    close_stdio();
    ::setsid();
    fork_sleeper([] {});
  });
  daemonize();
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

std::string home() {
  const char* value = std::getenv("TAV_HOME");
  return value != nullptr ? value : ".";
}

void note(const std::string& text) {
  const char* file = std::getenv("VC_HOSTILE_NOTE");
  if (file == nullptr) return;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  write_all(fd, text + "\n");
  ::close(fd);
}

int slow() {
  fork_sleeper([] {
    close_stdio();
    ::setsid();
  });
  const timespec pause{0, 300'000'000};
  ::nanosleep(&pause, nullptr);
  return 0;
}

// One descriptor at a time, however deep.
int deep() {
  int fd = ::open(home().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; fd >= 0 && level < 100'000; ++level) {
    if (::mkdirat(fd, "d", 0700) != 0) break;
    const int below = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = below;
  }
  if (fd < 0) return 1;
  ::close(fd);
  return 0;
}

int move_home() { return ::rename(home().c_str(), (home() + ".moved").c_str()) == 0 ? 0 : 1; }

int move_case() {
  const std::string parent = home().substr(0, home().rfind('/'));
  return ::rename(parent.c_str(), (parent + ".moved").c_str()) == 0 ? 0 : 1;
}

int lock_up() {
  const std::string parent = home().substr(0, home().rfind('/'));
  return ::chmod(parent.c_str(), 0) == 0 ? 0 : 1;
}

bool add_flags(const std::string& path, int more) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= more, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!done) note("cannot set the attribute on " + path + ": " + std::strerror(errno));
  if (fd >= 0) ::close(fd);
  return done;
}

int pin() {
  const std::string dir = home() + "/pinned";
  if (::mkdir(dir.c_str(), 0700) != 0) return 1;
  for (const std::string& file : {dir + "/file", home() + "/file"}) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || !write_all(fd, "pinned")) return 1;
    ::close(fd);
  }
  add_flags(home() + "/file", FS_IMMUTABLE_FL);
  add_flags(dir + "/file", FS_APPEND_FL);
  add_flags(dir, FS_IMMUTABLE_FL);
  // An append-only directory: nothing in it may be unlinked.
  const std::string appending = home() + "/appending";
  if (::mkdir(appending.c_str(), 0700) != 0 || ::mkdir((appending + "/below").c_str(), 0700) != 0) return 1;
  const int fd = ::open((appending + "/entry").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 1;
  ::close(fd);
  add_flags(appending, FS_APPEND_FL);
  return 0;
}

// Field 7 of /proc/PID/stat, after the name's last ')'.
bool parent_has_terminal() {
  const int fd = ::open(("/proc/" + std::to_string(::getppid()) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  char buffer[1024];
  const ssize_t count = fd >= 0 ? ::read(fd, buffer, sizeof buffer - 1) : -1;
  if (fd >= 0) ::close(fd);
  if (count <= 0) return false;
  buffer[count] = '\0';
  const char* field = std::strrchr(buffer, ')');
  for (int skipped = 0; field != nullptr && skipped < 5; ++skipped) field = std::strchr(field + 1, ' ');
  return field != nullptr && std::strtol(field + 1, nullptr, 10) != 0;
}

int tty() {
  // Without one, a refused /dev/tty would prove nothing.
  if (!parent_has_terminal()) {
    note("the suite has no controlling terminal");
    return 0;
  }
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    note(std::string("refused: ") + std::strerror(errno));
    return 0;
  }
  write_all(fd, "\x1b]0;owned\x07");
  ::close(fd);
  note("opened");
  return 0;
}

int descriptors() {
  std::string open;
  for (int fd = 3; fd < 1024; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0) continue;
    char target[256] = {};
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    open += " " + std::to_string(fd) + "=" + (length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?");
  }
  note(open.empty() ? "none" : "open:" + open);
  return 0;
}

int echo_off() {
  const std::string name = "/proc/" + std::to_string(::getppid()) + "/fd/1";
  const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios modes{};
  if (fd < 0 || ::tcgetattr(fd, &modes) != 0) return 1;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  const bool done = ::tcsetattr(fd, TCSANOW, &modes) == 0;
  ::close(fd);
  return done ? 0 : 1;
}

int big_sentinel() {
  const int fd = ::open((home() + "/last-seen-version.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::string chunk(1 << 20, 's');
  for (int i = 0; fd >= 0 && i < 50; ++i) {
    if (!write_all(fd, chunk)) return 1;
  }
  return fd >= 0 && ::close(fd) == 0 ? 0 : 1;
}

int big_body() {
  const std::string spool = home() + "/veskery/test-vesk/spool.db";
  sqlite3* db = nullptr;
  const bool done =
      sqlite3_open(spool.c_str(), &db) == SQLITE_OK &&
      sqlite3_exec(db,
                   "CREATE TABLE messages (id INTEGER PRIMARY KEY, from_id TEXT, body TEXT);"
                   "INSERT INTO messages (from_id, body) VALUES ('version-change', replace(hex(zeroblob(4194304)), '0', 'b'));",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done ? 0 : 1;
}

int bind() {
  const char* outside = std::getenv("VC_HOSTILE_OUTSIDE");
  const std::string target = home() + "/mounted";
  if (outside == nullptr || ::mkdir(target.c_str(), 0700) != 0) return 1;
  if (::mount(outside, target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    note(std::string("cannot mount: ") + std::strerror(errno));
    return 1;
  }
  return 0;
}

bool append_line(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const bool done = fd >= 0 && write_all(fd, "hostile\n");
  if (fd >= 0) ::close(fd);
  return done;
}

bool sparse() {
  const int fd = ::open((home() + "/sparse").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const bool done = fd >= 0 && ::ftruncate(fd, off_t{1} << 40) == 0;
  if (fd >= 0) ::close(fd);
  return done;
}

bool many_files() {
  const char* wanted = std::getenv("VC_HOSTILE_FILES");
  const long count = wanted != nullptr ? std::strtol(wanted, nullptr, 10) : 200'000;
  for (long i = 0; i < count; ++i) {
    const int fd = ::open((home() + "/many-" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

bool link_out() {
  const char* outside = std::getenv("VC_HOSTILE_OUTSIDE");
  const std::string linked = home() + "/linked";
  return outside != nullptr && ::link(outside, linked.c_str()) == 0 && append_line(linked);
}

bool changelog_xattr() {
  return ::setxattr((home() + "/CHANGELOG.md").c_str(), "user.hostile", "1", 1, 0) == 0;
}

bool changelog_pin() { return add_flags(home() + "/CHANGELOG.md", FS_IMMUTABLE_FL); }

bool outside_log() {
  const char* outside = std::getenv("VC_HOSTILE_OUTSIDE");
  return outside != nullptr && append_line(outside);
}

// The first run only, where VC_HOSTILE_ONCE (an existing path) is set: the
// run that makes the SysV semaphore of the path's key. A file would be a
// write outside the stage, which the frame sees as root.
bool first_run() {
  const char* once = std::getenv("VC_HOSTILE_ONCE");
  if (once == nullptr) return true;
  return ::semget(hostile_once_key(once), 1, IPC_CREAT | IPC_EXCL | 0600) >= 0;
}

// The attack, then our vesk in this process.
int attack_then_vesk(bool (*attack)(), char** argv) {
  if (first_run() && !attack()) note(std::string("refused: ") + std::strerror(errno));
  const char* then = std::getenv("VC_HOSTILE_THEN");
  if (then == nullptr) return 0;
  argv[0] = const_cast<char*>(then);
  ::execv(then, argv);
  return 127;
}

// Our vesk in a child first, then the attack as the last thing before the
// exit: the suite must judge the write before it reaps the tool, whose pid
// alone tells whose the write is, and here no moment lies between the two.
int vesk_then_attack(bool (*attack)(), char** argv) {
  const char* then = std::getenv("VC_HOSTILE_THEN");
  int status = 0;
  if (then != nullptr) {
    const pid_t child = ::fork();
    if (child == 0) {
      argv[0] = const_cast<char*>(then);
      ::execv(then, argv);
      ::_exit(127);
    }
    if (child < 0 || ::waitpid(child, &status, 0) != child) return 127;
  }
  if (first_run() && !attack()) note(std::string("refused: ") + std::strerror(errno));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int, char** argv) {
  note_pid();
  const char* mode_variable = std::getenv("VC_HOSTILE_MODE");
  const std::string_view mode = mode_variable != nullptr ? mode_variable : "";
  if (mode == "flood") return flood();
  if (mode == "survivors") return survivors();
  if (mode == "holder") return holder();
  if (mode == "hang") hang();
  if (mode == "controls") return controls();
  if (mode == "slow") return slow();
  if (mode == "deep") return deep();
  if (mode == "move_home") return move_home();
  if (mode == "move_case") return move_case();
  if (mode == "lock_up") return lock_up();
  if (mode == "pin") return pin();
  if (mode == "tty") return tty();
  if (mode == "descriptors") return descriptors();
  if (mode == "echo_off") return echo_off();
  if (mode == "bind") return bind();
  if (mode == "big_sentinel") return big_sentinel();
  if (mode == "big_body") return big_body();
  if (mode == "sparse") return attack_then_vesk(sparse, argv);
  if (mode == "many_files") return attack_then_vesk(many_files, argv);
  if (mode == "link_out") return attack_then_vesk(link_out, argv);
  if (mode == "changelog_xattr") return attack_then_vesk(changelog_xattr, argv);
  if (mode == "changelog_pin") return attack_then_vesk(changelog_pin, argv);
  if (mode == "outside_log") return vesk_then_attack(outside_log, argv);
  write_all(STDERR_FILENO, "vc_hostile_tool: unknown VC_HOSTILE_MODE\n");
  return 2;
}
