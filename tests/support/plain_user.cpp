#include "tests/support/plain_user.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

namespace test_support {

namespace {

// In the child: `become` makes it what the body runs as (its problem, or
// empty), then it runs `body`; it never returns, so that no exception
// unwinds into the test runner here.
template <class Become>
[[noreturn]] void run_child(int report, Become become, std::string (*body)()) {
  std::string problems = become();
  if (problems.empty()) {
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

// Forks, runs the body in the child as `become` makes it, and collects
// what the child reports.
template <class Become>
std::string in_child(Become become, std::string (*body)()) {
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
    run_child(report[1], become, body);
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

}  // namespace

std::string as_plain_user(std::string (*body)()) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return "no user nobody";
  return in_child(
      [nobody]() -> std::string {
        if (::geteuid() != 0) return "";
        if (::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0) return "";
        return "cannot become nobody";
      },
      body);
}

std::string in_own_mount_namespace(std::string (*body)()) {
  return in_child(
      []() -> std::string {
        // Private below /, so nothing mounted here shows outside.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
          return std::string(kCannotUnshare) + std::strerror(errno);
        }
        return "";
      },
      body);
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
