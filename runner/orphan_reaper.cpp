#include "runner/orphan_reaper.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/process_stat.h"
#include "toolkit/system_error.h"
#include "runner/before_reaping.h"
#include "runner/directory_listing.h"

namespace runner {

namespace {

// A bound against a tool that forks faster than it is killed.
constexpr int kMostRounds = 1000;

// How many OverlappingRuns are alive; the sweep waits while any is.
std::atomic<int> overlapping{0};

std::mutex spawn_gate;

bool adopts_orphans() {
  int reaper = 0;
  return ::prctl(PR_GET_CHILD_SUBREAPER, &reaper) == 0 && reaper != 0;
}

// Whether any child is left, running or not yet reaped, without reaping it.
bool has_children() {
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0) return true;
    if (errno != EINTR) return false;  // ECHILD
  }
}

// This process's children, or absent where /proc lists nothing. A pid seen
// here stays ours until we reap it, so killing it later cannot hit a
// stranger.
std::optional<std::vector<pid_t>> children() {
  std::vector<pid_t> found;
  const pid_t self = ::getpid();
  bool listed = false;
  for_each_directory_entry("/proc", [&](const std::filesystem::path& entry) {
    listed = true;
    const std::string name = entry.filename().native();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return;
    const auto pid = static_cast<pid_t>(std::stol(name));
    if (const auto stat = toolkit::process_stat(pid); stat && stat->parent == self) found.push_back(pid);
  });
  if (!listed) return std::nullopt;
  return found;
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Until `pid` has exited, leaving it unreaped, so that it can still be
// looked up.
void wait_exited(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool adopt_orphans() noexcept { return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }

void adopt_orphans_or_warn(std::ostream& err) {
  if (adopt_orphans()) return;
  err << "warning: cannot adopt the processes tools leave behind: " << toolkit::system_error_text(errno) << '\n';
}

namespace {

// The last resort ends the groups too, and settles nothing: the run is
// given up.
enum class Ending { orphans, everything };

void end_children(Ending ending) noexcept {
  try {
    for (int round = 0; round < kMostRounds && has_children(); ++round) {
      const std::optional<std::vector<pid_t>> listed = children();
      if (!listed) break;  // no /proc to list them by
      // A listing is no snapshot: a tool that another thread reaps meanwhile
      // is gone when its entry is read, and what it left became ours after
      // the directory was read, so neither shows. An empty listing while a
      // child is left is listed again, not taken for the end.
      const std::vector<pid_t>& left = *listed;
      for (const pid_t pid : left) {
        // Unreaped, so the group that bears its id is still its own.
        if (ending == Ending::everything && ::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
      }
      if (ending == Ending::orphans) {
        for (const pid_t pid : left) wait_exited(pid);
        settle_before_reaping();
      }
      // Each one's own children are ours by the time it can be reaped.
      for (const pid_t pid : left) reap(pid);
    }
  } catch (...) {
    // Out of memory while listing: what is left stays for the next run's sweep.
  }
}

}  // namespace

void end_adopted_orphans() noexcept {
  if (overlapping.load() > 0 || !adopts_orphans()) return;
  end_children(Ending::orphans);
}

std::unique_lock<std::mutex> spawn_permit() { return std::unique_lock(spawn_gate); }

void end_every_child() noexcept {
  spawn_gate.lock();  // never unlocked: the process dies of the signal next
  end_children(Ending::everything);
}

OverlappingRuns::OverlappingRuns() noexcept { overlapping.fetch_add(1); }

OverlappingRuns::~OverlappingRuns() {
  if (overlapping.fetch_sub(1) == 1) end_adopted_orphans();
}

}  // namespace runner
