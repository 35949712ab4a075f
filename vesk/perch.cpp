#include "vesk/perch.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "vesk/json_members.h"
#include "vesk/posix_io.h"
#include "vesk/system_error.h"

namespace vesk {

namespace {

// Owns a DIR stream; closedir also closes its descriptor.
struct DirCloser {
  void operator()(DIR* d) const noexcept { ::closedir(d); }
};

}  // namespace

std::optional<Descriptor> parse_descriptor(std::string_view bytes) {
  static constexpr std::array<std::string_view, 2> kKeys{"session_id", "mode"};
  const auto members = pick_top_level_members(bytes, kKeys);
  if (!members) return std::nullopt;
  Descriptor d;
  if ((*members)[0].is_string()) d.session_id = (*members)[0].text;
  if ((*members)[1].is_string()) d.mode = (*members)[1].text;
  return d;
}

std::optional<PerchListing> PerchListing::open(const std::filesystem::path& home) {
  PerchListing listing;
  listing.dir_ = home / kPerchesDirName;
  listing.fd_.reset(open_retry(listing.dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.fd_) return std::nullopt;
  // fdopendir takes over its own duplicate, so ours stays valid for openat.
  const int dup_fd = ::fcntl(listing.fd_.get(), F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) return std::nullopt;
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(dup_fd));
  if (!dir) {
    ::close(dup_fd);
    return std::nullopt;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::nullopt;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Plain files cannot be perches; unknown types are sorted out by openat later.
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
    listing.names_.emplace_back(name);
  }
  std::sort(listing.names_.begin(), listing.names_.end());
  return listing;
}

bool PerchListing::contains(std::string_view name) const {
  return std::binary_search(names_.begin(), names_.end(), name);
}

std::optional<Descriptor> PerchListing::ready_descriptor(const std::string& name) const {
  const std::string ready = name + "/ready";
  if (::faccessat(fd_.get(), ready.c_str(), F_OK, 0) != 0) return std::nullopt;
  const std::string info = name + "/info.json";
  const ReadResult read = read_regular_file_at(fd_.get(), info.c_str(), kDescriptorLimit);
  if (read.status != ReadStatus::ok) return std::nullopt;
  return parse_descriptor(read.bytes);
}

std::optional<std::string> find_self_perch(const PerchListing& perches, std::string_view session_id) {
  if (session_id.empty()) return std::nullopt;
  for (const std::string& name : perches.names()) {
    const auto descriptor = perches.ready_descriptor(name);
    if (descriptor && descriptor->session_id == session_id) return name;
  }
  return std::nullopt;
}

bool spawn_echo_commune_if_live(const PerchListing& perches, std::string_view session_id) {
  if (session_id.empty()) return false;
  for (const std::string& name : perches.names()) {
    if (!perches.contains(name + std::string(kPsycheSuffix))) continue;
    const auto descriptor = perches.ready_descriptor(name);
    if (!descriptor || descriptor->session_id != session_id) continue;
    if (descriptor->mode != "live") return false;
    const std::string marker = name + std::string(kPsycheSuffix) + "/" + kEchoCommuneMarker;
    UniqueFd fd(openat_retry(perches.dir_fd(), marker.c_str(),
                             O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644));
    if (!fd) throw_errno("cannot start echo commune: " + (perches.dir() / marker).string());
    return true;
  }
  return false;
}

}  // namespace vesk
