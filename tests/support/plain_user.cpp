#include "tests/support/plain_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <system_error>

namespace test_support {

namespace {

// In the child: becomes nobody where needed, runs `body`, never returns, so
// that no exception unwinds into the test runner here.
[[noreturn]] void run_child(int report, const passwd& nobody, std::string (*body)()) {
  std::string problems = "cannot become nobody";
  if (::geteuid() != 0 ||
      (::setgroups(0, nullptr) == 0 && ::setgid(nobody.pw_gid) == 0 && ::setuid(nobody.pw_uid) == 0)) {
    try {
      problems = body();
    } catch (const std::exception& error) {
      problems = std::string("threw: ") + error.what();
    } catch (...) {
      problems = "threw";
    }
  }
  [[maybe_unused]] const ssize_t written = ::write(report, problems.data(), problems.size());
  std::_Exit(0);
}

}  // namespace

std::string as_plain_user(std::string (*body)()) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return "no user nobody";
  int report[2];
  if (::pipe(report) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return "no fork";
  }
  if (pid == 0) {
    ::close(report[0]);
    run_child(report[1], *nobody, body);
  }
  ::close(report[1]);
  std::string problems;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(report[0], buffer, sizeof buffer);
    if (count > 0) {
      problems.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(report[0]);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return problems;
}

void force_remove(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(directory, ec))) return;
  ::chmod(directory.c_str(), 0700);
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) force_remove(it->path());
  fs::remove_all(directory, ec);
}

}  // namespace test_support
