#pragma once
// Writes anywhere on the machine by the suite's own descendants, the tools
// and whatever they start, while a run is watched: from the watch's making,
// or its begin(), to its changes(), so that one watch serves many runs in
// turn and its marks are made once. As root it takes a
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
// A process is told by its pid, which names it only until it is reaped;
// so before the runner reaps any of a run's processes (the tool, the
// orphans it left) the watch reads every event queued up to then
// (settle(), runner/before_reaping.h): the kernel queues an event within
// the call that caused it, so an exited process has all of its events in
// the queue. Its limits: a process that writes and is reaped by a process
// of the tool's own (its parent, waiting for it) before the thread reads
// its event cannot be told from another's and goes unseen; file systems
// that take no mark (proc, sysfs and the like) are not watched.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runner/before_reaping.h"
#include "toolkit/unique_fd.h"

struct fanotify_event_metadata;

namespace robustness {

class MachineWrites : runner::BeforeReaping {
 public:
  // Starts watching; `stage` is left out (the frame judges it).
  explicit MachineWrites(std::filesystem::path stage = {});
  ~MachineWrites();
  MachineWrites(const MachineWrites&) = delete;
  MachineWrites& operator=(const MachineWrites&) = delete;

  // What the descendants changed outside the stage since the watch was made
  // or last begun, in path order, as "written: PATH" or "removed: PATH"; a
  // path made and removed again while watched is no change. Until the next
  // begin() nothing is kept: no descendant runs between two runs, and the
  // machine's other writes cost no look at their writers.
  std::vector<std::string> changes();
  // Watches again from now, what came before forgotten, with `stage` left out.
  void begin(std::filesystem::path stage);

 private:
  // Every event queued so far read and judged, on the caller's thread.
  void settle() noexcept override;
  void read_events() noexcept;
  void stop_reading();
  void take(int fanotify_fd);
  void note(const fanotify_event_metadata& event, const char* start);
  bool is_descendant(int pid);
  std::filesystem::path resolved(const void* handle_info, std::string_view name);

  std::filesystem::path stage_;
  toolkit::UniqueFd fanotify_;
  toolkit::UniqueFd stop_;
  toolkit::UniqueFd wake_;  // begin()'s word to the thread to read again
  std::map<unsigned long long, toolkit::UniqueFd> mounts_;  // a directory of each marked file system, by fsid
  std::mutex mutex_;  // over reading the group and what follows: the thread's, or settle()'s
  bool watching_ = true;                                     // between begin() and changes()
  std::map<std::filesystem::path, bool> touched_;            // path: made while watched
  std::map<std::pair<int, unsigned long long>, bool> descends_;  // pid and start time: descends from the suite
  // Pids found not to descend since begin(): the machine's other writers
  // write many times each, and a pid comes round again only after all the
  // others have, far beyond a run's time, so within it no second look.
  std::unordered_set<int> foreign_;
  // And those found to descend, on the same grounds: their events come by
  // the dozen, and each look reads /proc.
  std::unordered_set<int> descendants_;
  // The directories named by the events' handles since begin(), by handle,
  // each opened and its path read once; forgotten when any directory moves,
  // since a path is read as it stands when its event is read.
  std::unordered_map<std::string, std::filesystem::path> directories_;
  std::thread reader_;
  std::optional<runner::BeforeReapingScope> settling_;  // while the thread reads
};

}  // namespace robustness
