/*
 * Gives tests a scratch directory, fixture files and ways to run the binary and inspect what it
 * left behind. An Invocation holds the arguments, environment and optional stdin; run(),
 * run_with_file_size_limit() and start() turn it into a child process through ExecVectors. The
 * first two wait and return an Outcome, while start() returns a pid that the caller passes to
 * wait_for(). Failed system calls in the process helpers are thrown as system_error.
 */
#include "tests/vesk/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "vesk/unique_fd.h"

namespace vesk_test {

namespace fs = std::filesystem;


namespace {

// Reads errno, so it has to be called before anything else can overwrite it.
[[noreturn]] void fail_errno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

int checked(int rc, const std::string& what) {
  if (rc < 0) fail_errno(what);
  return rc;
}

// posix_spawn returns its error instead of setting errno.
void check_spawn(int rc, const char* what) {
  if (rc != 0) throw std::system_error(rc, std::generic_category(), what);
}

// Owns the list of descriptor changes that the child carries out, in the order added, before it
// executes the program. It cannot be copied, so the list is destroyed once.
class FileActions {
 public:
  FileActions() { check_spawn(posix_spawn_file_actions_init(&actions_), "file actions"); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  void open(int fd, const std::string& path, int flags) {
    // The path is copied into the list, so callers may pass a temporary string. The mode 0644
    // matters only when flags contain O_CREAT.
    check_spawn(posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0644), "addopen");
  }
  void dup2(int from, int to) { check_spawn(posix_spawn_file_actions_adddup2(&actions_, from, to), "adddup2"); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The built binary's path and the call's argument and environment vectors,
// as exec takes them; made in place and never moved, so the pointers hold.
class ExecVectors {
 public:
  explicit ExecVectors(const Invocation& call) : program_(vesk_binary().string()), argv_text_{program_} {
    argv_text_.insert(argv_text_.end(), call.args.begin(), call.args.end());
    for (const auto& [name, value] : call.env) env_text_.push_back(name + "=" + value);
    // Pointers are taken only after both text vectors are complete, since a later push_back could
    // reallocate and move the strings. For args {"hook-idle"}, argv becomes the binary's path,
    // "hook-idle" and the closing null that exec requires.
    for (auto& a : argv_text_) argv_.push_back(a.data());
    for (auto& e : env_text_) envp_.push_back(e.data());
    argv_.push_back(nullptr);
    envp_.push_back(nullptr);
  }
  ExecVectors(const ExecVectors&) = delete;
  ExecVectors& operator=(const ExecVectors&) = delete;

  const char* program() const { return program_.c_str(); }
  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  // Must stay declared before argv_text_, whose initialiser copies it; members are initialised in
  // declaration order.
  std::string program_;
  std::vector<std::string> argv_text_, env_text_;
  std::vector<char*> argv_, envp_;
};

pid_t spawn(const Invocation& call, FileActions& actions) {
  // The child's environment is exactly call.env; nothing is inherited from the test process.
  const ExecVectors exec(call);
  pid_t pid = 0;
  check_spawn(posix_spawn(&pid, exec.program(), actions.get(), nullptr, exec.argv(), exec.envp()), "posix_spawn");
  return pid;
}

// Opens the payload file (or /dev/null) in the parent, so that its offset,
// shared with the child, tells how much the child read.
vesk::UniqueFd open_stdin(const Invocation& call, const fs::path& io_dir, std::string_view tag) {
  if (!call.stdin_bytes) return vesk::UniqueFd(checked(::open("/dev/null", O_RDONLY | O_CLOEXEC), "open /dev/null"));
  const fs::path path = io_dir / (std::string(tag) + ".stdin");
  // The file is written first and then opened afresh for reading, so the offset starts at 0.
  write_file(path, *call.stdin_bytes);
  return vesk::UniqueFd(checked(::open(path.c_str(), O_RDONLY | O_CLOEXEC), "open " + path.string()));
}

}  // namespace

Scratch::Scratch() {
  // mkdtemp replaces the X characters in place, so the pattern must be a writable string, and
  // afterwards it holds the real path.
  std::string pattern = (fs::temp_directory_path() / "vesk-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fail_errno("mkdtemp");
  root_ = pattern;
  home_ = root_ / "home";
  // Kept beside home rather than inside it, so captured streams do not appear in a snapshot of
  // home.
  io_ = root_ / "io";
  fs::create_directory(home_);
  fs::create_directory(io_);
}

Scratch::~Scratch() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the check brings out errors that buffering would otherwise hide until the
  // stream is destroyed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nullopt, which keeps it distinct from an empty file, which
  // gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path sentinel_path(const fs::path& home) { return home / "last-seen-version.json"; }

void write_sentinel(const fs::path& home, std::string_view version) {
  write_file(sentinel_path(home), "{\"version\":\"" + std::string(version) + "\"}");
}

// The id is both the directory name and the vesk_id in info.json. Values are inserted without JSON
// escaping, so a quote or backslash in one changes the descriptor's syntax.
void make_perch(const fs::path& home, std::string_view id, std::string_view session_id, std::string_view mode) {
  const fs::path dir = home / "veskery" / std::string(id);
  fs::create_directories(dir);
  write_file(dir / "ready", "");
  write_file(dir / "info.json", "{\"vesk_id\":\"" + std::string(id) + "\",\"pid\":1,\"mode\":\"" +
                                    std::string(mode) + "\",\"session_id\":\"" + std::string(session_id) +
                                    "\",\"project_history\":[]}");
}

fs::path spool_path(const fs::path& home, std::string_view id) { return home / "veskery" / std::string(id) / "spool.db"; }

// Returns the bodies in id order. A missing spool, a failed open and a failed prepare all give an
// empty list; the read-only flag keeps the check from creating a database.
std::vector<std::string> version_change_bodies(const fs::path& home, std::string_view id) {
  std::vector<std::string> bodies;
  const fs::path path = spool_path(home, id);
  if (!fs::exists(path)) return bodies;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT body FROM messages WHERE from_id = 'version-change' ORDER BY id", -1, &st,
                           nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        // SQLite's text pointer is valid only until the next step, so the body is copied at once.
        // A NULL body becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        bodies.emplace_back(text ? text : "");
      }
    }
    // Finalizing a null statement does nothing, so this also covers a failed prepare. The close
    // below is likewise outside the success branch, because a failed open can still hand back a
    // handle.
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return bodies;
}

// Two equal snapshots mean the same paths, inodes, sizes and modification times. The inode shows a
// file replaced under the same name, and the time shows a rewrite of equal length.
std::vector<std::string> tree_snapshot(const fs::path& home) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    struct stat st {};
    // lstat describes a symbolic link itself rather than its target.
    checked(::lstat(entry.path().c_str(), &st), "lstat");
    std::ostringstream line;
    line << fs::relative(entry.path(), home).string() << " ino=" << st.st_ino << " size=" << st.st_size
         << " mtime=" << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    entries.push_back(line.str());
  }
  // Directory iteration has no specified order, so sorting is what makes snapshots comparable.
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Invocation& Invocation::set(std::string_view name, std::string_view value) {
  // Removing old entries first leaves one value per name, so a test can override a default set by
  // a builder.
  unset(name);
  env.emplace_back(name, value);
  return *this;
}

Invocation& Invocation::unset(std::string_view name) {
  std::erase_if(env, [&](const auto& e) { return e.first == name; });
  return *this;
}

Invocation hook_idle(const fs::path& home, std::string_view payload) {
  Invocation call;
  call.args = {"hook-idle"};
  call.set("TAV_HOME", home.string())
      .set("CLAUDE_PLUGIN_ROOT", home.string())
      .set("HOME", home.string())
      .set("TAV_OVERRIDE_PKG_VERSION", kOwnVersion)
      .set("TAV_TRAMPOLINE_GUARD", "1");
  call.stdin_bytes = std::string(payload);
  return call;
}

Invocation version_remind(const fs::path& home, std::optional<std::string_view> version) {
  Invocation call;
  call.args = {"version-remind"};
  // Without a version there is no second argument at all, whereas a present but empty version is
  // passed as an empty argument.
  if (version) call.args.emplace_back(*version);
  call.set("TAV_HOME", home.string()).set("HOME", home.string());
  return call;
}

// The exit code has meaning only after a normal exit, so a child killed by a signal matches no
// code.
bool Outcome::exited_with(int code) const { return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code; }

std::string Outcome::describe() const {
  std::ostringstream text;
  if (WIFEXITED(wait_status)) {
    text << "exit " << WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    text << "signal " << WTERMSIG(wait_status);
  }
  text << "\nstdout: [" << out << "]\nstderr: [" << err << "]";
  return text.str();
}

fs::path vesk_binary() {
  // An empty VESK_EXE counts as unset and falls back to the built binary.
  if (const char* exe = std::getenv("VESK_EXE"); exe != nullptr && *exe != '\0') return exe;
  return fs::path(VC_TEST_BIN_DIR) / "vesk";
}

// Captures stdout and stderr in files named after the tag, so runs that overlap in one io_dir need
// different tags.
Outcome run(const Invocation& call, const fs::path& io_dir, std::string_view tag) {
  const vesk::UniqueFd in = open_stdin(call, io_dir, tag);
  const fs::path out_path = io_dir / (std::string(tag) + ".stdout"), err_path = io_dir / (std::string(tag) + ".stderr");
  Outcome outcome;
  {
    FileActions actions;
    actions.dup2(in.get(), STDIN_FILENO);
    actions.open(STDOUT_FILENO, out_path.string(), O_WRONLY | O_CREAT | O_TRUNC);
    actions.open(STDERR_FILENO, err_path.string(), O_WRONLY | O_CREAT | O_TRUNC);
    const pid_t pid = spawn(call, actions);
    outcome.wait_status = wait_for(pid);
  }
  // The duplicated stdin shares its offset with this descriptor, so after the wait it shows how
  // far the child read. It stays 0 for /dev/null, and a failed lseek is reported as 0 too.
  const off_t consumed = ::lseek(in.get(), 0, SEEK_CUR);
  outcome.stdin_consumed = consumed > 0 ? static_cast<std::uint64_t>(consumed) : 0;
  outcome.out = read_file(out_path).value_or("");
  outcome.err = read_file(err_path).value_or("");
  return outcome;
}

// Forks by hand because the limit has to be set in the child alone, between fork and exec. Only
// stderr and the wait status are filled in; stdout is discarded. Stderr uses a pipe, to which the
// file size limit does not apply.
Outcome run_with_file_size_limit(const Invocation& call, const fs::path& io_dir, std::size_t max_file_size) {
  const vesk::UniqueFd in = open_stdin(call, io_dir, "limited");
  int ends[2];
  checked(::pipe2(ends, O_CLOEXEC), "pipe");
  vesk::UniqueFd err_read(ends[0]), err_write(ends[1]);
  const vesk::UniqueFd null_out(checked(::open("/dev/null", O_WRONLY | O_CLOEXEC), "open /dev/null"));
  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  const ExecVectors exec(call);
  rlimit limit{};
  checked(::getrlimit(RLIMIT_FSIZE, &limit), "getrlimit");
  // Only the soft limit changes. A value above the hard limit makes setrlimit fail in the child,
  // which then exits with 127.
  limit.rlim_cur = static_cast<rlim_t>(max_file_size);
  const pid_t pid = checked(::fork(), "fork");
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    // The limit survives execve, and dup2 clears close-on-exec on the standard streams while the
    // original descriptors close. Failures leave through _exit, so the test process's exit
    // handlers do not run in the child.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::dup2(in.get(), STDIN_FILENO) < 0 ||
        ::dup2(null_out.get(), STDOUT_FILENO) < 0 || ::dup2(err_write.get(), STDERR_FILENO) < 0) {
      ::_exit(127);
    }
    ::execve(exec.program(), exec.argv(), exec.envp());
    ::_exit(127);
  }
  // The parent must drop its write end, or the loop below would never see end of file.
  err_write.reset();
  Outcome outcome;
  char buffer[4096];
  for (;;) {
    // The pipe is drained before the wait, since a child with more stderr than the pipe holds
    // would block and never exit.
    const ssize_t n = ::read(err_read.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.err.append(buffer, static_cast<std::size_t>(n));
  }
  outcome.wait_status = wait_for(pid);
  return outcome;
}

// Returns while the child may still be running. The caller must pass the pid to wait_for(), or the
// finished child remains a zombie. Closing stdin here does not affect the child's own copy.
pid_t start(const Invocation& call, const fs::path& io_dir, std::string_view tag) {
  const vesk::UniqueFd in = open_stdin(call, io_dir, tag);
  FileActions actions;
  actions.dup2(in.get(), STDIN_FILENO);
  actions.open(STDOUT_FILENO, "/dev/null", O_WRONLY);
  actions.open(STDERR_FILENO, "/dev/null", O_WRONLY);
  return spawn(call, actions);
}

int wait_for(pid_t pid) {
  int status = 0;
  // An interrupted wait is repeated. The result is the raw status, to be decoded with WIFEXITED
  // and its relatives.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail_errno("waitpid");
  }
  return status;
}

}  // namespace vesk_test
