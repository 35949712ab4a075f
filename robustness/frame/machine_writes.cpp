#include "robustness/frame/machine_writes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>
#include <optional>
#include <utility>
#include <set>
#include <sstream>

#include "robustness/frame/home_places.h"
#include "toolkit/process_stat.h"
#include "toolkit/system_error.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kEvents =
    FAN_CREATE | FAN_DELETE | FAN_MOVED_FROM | FAN_MOVED_TO | FAN_MODIFY | FAN_ATTRIB | FAN_ONDIR;
// Kernel file systems: no files of anyone's there, or no marks taken.
const std::set<std::string> kUnwatchedTypes = {"proc",   "sysfs",   "cgroup",     "cgroup2",   "devpts",
                                               "mqueue", "tracefs", "debugfs",    "securityfs", "pstore",
                                               "bpf",    "configfs", "fusectl",   "hugetlbfs", "autofs",
                                               "binfmt_misc", "nsfs", "rpc_pipefs", "devtmpfs"};
constexpr int kDeepestAncestry = 256;
constexpr int kGathering = 1;  // milliseconds between the thread's reads

void say_unwatched(const std::string& why) {
  static std::once_flag once;
  std::call_once(once, [&] {
    std::cerr << "note: writes outside the stage are not watched (" << why
              << "); only the stage itself is compared\n"
              << std::flush;
  });
}

// Mount points with their file system types, from mountinfo ("\040" for a
// blank and the like undone).
std::vector<std::pair<std::string, std::string>> mounts() {
  std::vector<std::pair<std::string, std::string>> found;
  std::ifstream info("/proc/self/mountinfo");
  for (std::string line; std::getline(info, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    std::string unescaped;
    for (std::size_t i = 0; i < point.size(); ++i) {
      if (point[i] == '\\' && i + 3 < point.size()) {
        unescaped += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        unescaped += point[i];
      }
    }
    found.emplace_back(unescaped, type);
  }
  return found;
}

unsigned long long fsid_key(const __kernel_fsid_t& fsid) {
  return (static_cast<unsigned long long>(static_cast<unsigned>(fsid.val[0])) << 32) |
         static_cast<unsigned>(fsid.val[1]);
}

// The stage as the kernel names its files in events: every link on the way
// resolved (TMPDIR may be one), so that a path under it is told apart.
fs::path real_path(const fs::path& stage) {
  std::error_code error;
  fs::path real = fs::canonical(stage, error);
  return error ? stage : real;
}

}  // namespace

MachineWrites::MachineWrites(fs::path stage) : stage_(real_path(stage)) {
  const int group = ::fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_UNLIMITED_QUEUE | FAN_CLOEXEC |
                                        FAN_NONBLOCK,
                                    O_RDONLY | O_CLOEXEC);
  if (group < 0) {
    say_unwatched("fanotify: " + toolkit::system_error_text(errno));
    return;
  }
  fanotify_.reset(group);
  for (const auto& [point, type] : mounts()) {
    if (kUnwatchedTypes.contains(type)) continue;
    struct statfs fs {};
    if (::statfs(point.c_str(), &fs) != 0) continue;
    __kernel_fsid_t fsid{};
    std::memcpy(&fsid, &fs.f_fsid, sizeof fsid);
    const unsigned long long key = fsid_key(fsid);
    if (mounts_.contains(key)) continue;
    if (::fanotify_mark(fanotify_.get(), FAN_MARK_ADD | FAN_MARK_FILESYSTEM, kEvents, AT_FDCWD, point.c_str()) != 0) continue;
    mounts_.emplace(key, toolkit::UniqueFd(::open(point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  }
  stop_.reset(::eventfd(0, EFD_CLOEXEC));
  wake_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stop_ || !wake_) {
    fanotify_.reset();
    say_unwatched("eventfd: " + toolkit::system_error_text(errno));
    return;
  }
  reader_ = std::thread([this] { read_events(); });
  settling_.emplace(static_cast<runner::BeforeReaping&>(*this));
}

MachineWrites::~MachineWrites() { stop_reading(); }

void MachineWrites::stop_reading() {
  settling_.reset();
  if (!reader_.joinable()) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(stop_.get(), &one, sizeof one);
  reader_.join();
}

void MachineWrites::settle() noexcept {
  try {
    const std::lock_guard lock(mutex_);
    take(fanotify_.get());
  } catch (...) {
    // Out of memory: what is still queued is judged by the thread, if at all.
  }
}

void MachineWrites::read_events() noexcept {
  try {
    for (;;) {
      bool watching = false;
      {
        const std::lock_guard lock(mutex_);
        watching = watching_;
      }
      // Between spans the queue waits for begin(), which drops it: the
      // machine's other writes wake no one meanwhile.
      std::array<pollfd, 3> fds{{{stop_.get(), POLLIN, 0},
                                 {wake_.get(), POLLIN, 0},
                                 {watching ? fanotify_.get() : -1, POLLIN, 0}}};
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
      if (fds[1].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(wake_.get(), &count, sizeof count);
      }
      if (fds[0].revents == 0 && fds[2].revents == 0) continue;
      {
        const std::lock_guard lock(mutex_);
        if (watching_) take(fanotify_.get());  // before stopping too: what came before the run ended counts
      }
      if (fds[0].revents != 0) return;
      // The machine's other writers would wake the thread at each event:
      // what comes within a moment is read at once, as the scheduler on a
      // busy machine delays the thread anyway.
      pollfd stop{stop_.get(), POLLIN, 0};
      if (::poll(&stop, 1, kGathering) > 0) {
        const std::lock_guard lock(mutex_);
        if (watching_) take(fanotify_.get());
        return;
      }
    }
  } catch (...) {
    // Out of memory: the watch sees no more.
  }
}

// With mutex_ held.
void MachineWrites::take(int fanotify_fd) {
  alignas(fanotify_event_metadata) std::array<char, 64 * 1024> buffer{};
  const pid_t self = ::getpid();
  for (;;) {
    const ssize_t length = ::read(fanotify_fd, buffer.data(), buffer.size());
    if (length <= 0) return;  // EAGAIN: nothing more for now
    // The kernel pads an event that carries a name to 4 bytes only, so the
    // next event's metadata (8-byte aligned by its type) may sit off its
    // alignment: each is copied out rather than read in place.
    const auto read = static_cast<std::size_t>(length);
    for (std::size_t at = 0; at + FAN_EVENT_METADATA_LEN <= read;) {
      fanotify_event_metadata event{};
      std::memcpy(&event, buffer.data() + at, sizeof event);
      if (event.event_len < FAN_EVENT_METADATA_LEN || event.event_len > read - at) break;
      // A directory moved, by anyone: the paths known by handle may be old.
      if ((event.mask & FAN_ONDIR) != 0 && (event.mask & (FAN_MOVED_FROM | FAN_MOVED_TO)) != 0) directories_.clear();
      if (watching_ && event.vers == FANOTIFY_METADATA_VERSION && event.pid != self && is_descendant(event.pid)) {
        note(event, buffer.data() + at);
      }
      at += event.event_len;
    }
  }
}

// The paths of an event's records by directory and name, with mutex_ held.
// The records are 4-byte aligned, as their types are.
void MachineWrites::note(const fanotify_event_metadata& event, const char* start) {
  const char* info = start + event.metadata_len;
  const char* end = start + event.event_len;
  while (info + sizeof(fanotify_event_info_header) <= end) {
    const auto* header = reinterpret_cast<const fanotify_event_info_header*>(info);
    if (header->len == 0) break;
    if (header->info_type == FAN_EVENT_INFO_TYPE_DFID_NAME) {
      const auto* fid = reinterpret_cast<const fanotify_event_info_fid*>(info);
      const auto* handle = reinterpret_cast<const file_handle*>(fid->handle);
      const char* name = reinterpret_cast<const char*>(handle->f_handle) + handle->handle_bytes;
      const fs::path path = resolved(fid, name);
      if (!path.empty() && !is_within(path, stage_) && path != stage_) {
        touched_.emplace(path, (event.mask & (FAN_CREATE | FAN_MOVED_TO)) != 0);
      }
    }
    info += header->len;
  }
}

bool MachineWrites::is_descendant(int pid) {
  if (foreign_.contains(pid)) return false;
  if (descendants_.contains(pid)) return true;
  std::vector<std::pair<int, unsigned long long>> chain;
  bool verdict = false;
  for (int at = pid, step = 0; step < kDeepestAncestry; ++step) {
    const auto read = toolkit::process_stat(at);
    if (!read) break;  // gone: cannot be told from another's
    if (const auto known = descends_.find({at, read->start_time}); known != descends_.end()) {
      verdict = known->second;
      break;
    }
    chain.emplace_back(at, read->start_time);
    if (read->parent == ::getpid()) {
      verdict = true;
      break;
    }
    if (read->parent <= 1) break;  // init's or the kernel's: another's
    at = read->parent;
  }
  for (const auto& seen : chain) descends_[seen] = verdict;
  (verdict ? descendants_ : foreign_).insert(pid);
  return verdict;
}

fs::path MachineWrites::resolved(const void* handle_info, std::string_view name) {
  const auto* fid = static_cast<const fanotify_event_info_fid*>(handle_info);
  const auto mount = mounts_.find(fsid_key(fid->fsid));
  if (mount == mounts_.end() || !mount->second) return {};
  auto* handle = reinterpret_cast<file_handle*>(const_cast<unsigned char*>(fid->handle));
  // The file system's id and the handle's bytes name the directory.
  std::string key(reinterpret_cast<const char*>(&fid->fsid), sizeof fid->fsid);
  key.append(reinterpret_cast<const char*>(handle), sizeof(file_handle) + handle->handle_bytes);
  auto known = directories_.find(key);
  if (known == directories_.end()) {
    const toolkit::UniqueFd dir(::open_by_handle_at(mount->second.get(), handle, O_PATH | O_CLOEXEC));
    if (!dir) return {};
    std::error_code ec;
    fs::path where = fs::read_symlink("/proc/self/fd/" + std::to_string(dir.get()), ec);
    if (ec) return {};
    known = directories_.emplace(std::move(key), std::move(where)).first;
  }
  const fs::path& where = known->second;
  return name.empty() || name == "." ? where : where / name;
}

std::vector<std::string> MachineWrites::changes() {
  std::vector<std::string> lines;
  const std::lock_guard lock(mutex_);
  if (fanotify_) take(fanotify_.get());
  watching_ = false;
  for (const auto& [path, made] : touched_) {
    std::error_code ec;
    const bool there = fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
    if (there) {
      lines.push_back("written: " + path.native());
    } else if (!made) {
      lines.push_back("removed: " + path.native());
    }
  }
  touched_.clear();
  return lines;
}

void MachineWrites::begin(fs::path stage) {
  const std::lock_guard lock(mutex_);
  if (fanotify_) take(fanotify_.get());  // what came before, dropped unlooked at
  stage_ = real_path(stage);
  touched_.clear();
  foreign_.clear();
  descendants_.clear();
  directories_.clear();
  watching_ = true;
  if (wake_) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
  }
}

}  // namespace robustness
