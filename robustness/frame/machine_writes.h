#pragma once
// Writes anywhere on the machine by the suite's own descendants, the tools
// and whatever they start, while a run is watched. As root it takes a
// fanotify group with a mark on each mounted file system (FAN_MARK_FILESYSTEM,
// events reported by directory and name) for the watch's life; a thread
// reads the events as they come and keeps those of processes that descend
// from the suite (the suite is the reaper of orphans, so a process that left
// its group descends from it too) on paths outside the stage.
//
// Where fanotify cannot be had (a plain user, a kernel without it), the
// watch sees nothing, and the first one made says so once on standard
// error:
//   note: writes outside the stage are not watched (fanotify: Operation not permitted (os error 1)); only the stage itself is compared
//
// Its limits: a process that writes and is reaped before the thread reads
// its event cannot be told from another's and goes unseen; file systems
// that take no mark (proc, sysfs and the like) are not watched.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/unique_fd.h"

namespace robustness {

class MachineWrites {
 public:
  // Starts watching; `stage` is left out (the frame judges it).
  explicit MachineWrites(std::filesystem::path stage);
  ~MachineWrites();
  MachineWrites(const MachineWrites&) = delete;
  MachineWrites& operator=(const MachineWrites&) = delete;

  // What the descendants changed outside the stage up to now, in path
  // order, as "written: PATH" or "removed: PATH"; a path made and removed
  // again while watched is no change.
  std::vector<std::string> changes();

 private:
  void read_events() noexcept;
  void take(int fanotify_fd);
  bool is_descendant(int pid);
  std::filesystem::path resolved(const void* handle_info, std::string_view name);

  std::filesystem::path stage_;
  toolkit::UniqueFd fanotify_;
  toolkit::UniqueFd stop_;
  std::map<unsigned long long, toolkit::UniqueFd> mounts_;  // a directory of each marked file system, by fsid
  std::mutex mutex_;                                         // over what follows, shared with the thread
  std::map<std::filesystem::path, bool> touched_;            // path: made while watched
  std::map<std::pair<int, unsigned long long>, bool> descends_;  // pid and start time: descends from the suite
  std::thread reader_;
};

}  // namespace robustness
