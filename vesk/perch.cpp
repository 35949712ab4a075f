#include "vesk/perch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "vesk/diagnostics.h"
#include "vesk/json_members.h"
#include "vesk/perch_scan.h"
#include "vesk/posix_io.h"
#include "vesk/seams.h"
#include "vesk/session_match.h"
#include "vesk/system_error.h"

namespace vesk {

namespace {

// Reads descriptors into one buffer, allocated once for many reads.
class DescriptorReader {
 public:
  DescriptorReader() : buffer_(std::make_unique_for_overwrite<char[]>(kDescriptorLimit + 1)) {}

  // The bytes of <name>/info.json; absent when it cannot be read or holds
  // more than the limit (too_large() then tells which). The view lasts
  // until the next read.
  std::optional<std::string_view> read(int dir_fd, std::string_view name) {
    path_.assign(name).append("/info.json");
    const std::span<char> buffer{buffer_.get(), kDescriptorLimit + 1};
    ssize_t n = read_once_at(dir_fd, path_.c_str(), buffer);
    if (n < 0) n = seam::unopened_descriptor(dir_fd, path_.c_str(), buffer);
    too_large_ = n > 0 && static_cast<std::size_t>(n) > kDescriptorLimit;
    if (n < 0 || too_large_) return std::nullopt;
    return std::string_view(buffer_.get(), static_cast<std::size_t>(n));
  }
  bool too_large() const noexcept { return too_large_; }

 private:
  std::unique_ptr<char[]> buffer_;
  std::string path_;
  bool too_large_ = false;
};

// Indices the scan's threads found oversized descriptors at.
class OversizedIndices {
 public:
  void add(std::size_t i) {
    const std::lock_guard lock(mutex_);
    indices_.push_back(i);
  }
  // The names below `end` in name order: those a scan in name order met.
  std::vector<std::string> names_below(std::size_t end, const std::vector<std::string_view>& names) {
    std::sort(indices_.begin(), indices_.end());
    std::vector<std::string> out;
    for (const std::size_t i : indices_) {
      if (i < end) out.emplace_back(names[i]);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::size_t> indices_;
};

[[noreturn]] void refuse_link(const std::filesystem::path& link) {
  throw std::runtime_error(display_escaped(link.string(), kShownPathLimit) +
                           " is a symbolic link; left alone, echo commune not started");
}

// psyche/.more-done, made as the spool is: never through a link, for a
// `veskery` or psyche perch that is one may lead out of the home.
void create_marker(const PerchListing& perches, const std::string& psyche) {
  if (perches.is_link()) refuse_link(perches.dir());
  const std::filesystem::path shown = perches.dir() / psyche / kEchoCommuneMarker;
  const UniqueFd dir(openat_retry(perches.dir_fd(), psyche.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    if (is_symlink_at(perches.dir_fd(), psyche.c_str())) refuse_link(perches.dir() / psyche);
    throw_errno("cannot start echo commune: " + display_escaped(shown.string(), kShownPathLimit));
  }
  const UniqueFd fd(openat_retry(dir.get(), kEchoCommuneMarker,
                                 O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644));
  if (!fd) {
    if (is_symlink_at(dir.get(), kEchoCommuneMarker)) refuse_link(shown);
    throw_errno("cannot start echo commune: " + display_escaped(shown.string(), kShownPathLimit));
  }
}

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

std::optional<PerchListing> PerchListing::open_unlisted(const std::filesystem::path& home) {
  PerchListing listing;
  listing.dir_ = home / kPerchesDirName;
  listing.fd_.reset(open_retry(listing.dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.fd_) return std::nullopt;
  return listing;
}

std::optional<PerchListing> PerchListing::open(const std::filesystem::path& home) {
  std::optional<PerchListing> listing = open_unlisted(home);
  if (!listing) return std::nullopt;
  std::vector<std::string>& names = listing->names_;
  const bool listed = listing->for_each_name([&names](std::string_view name) {
    names.emplace_back(name);
    return false;
  });
  if (!listed) return std::nullopt;
  return listing;
}

bool PerchListing::for_each_name(const std::function<bool(std::string_view)>& on_name) const {
  // getdents64 on the listing's own descriptor: a DIR stream wants a
  // duplicate of it, and that took five system calls more than the names.
  // Each pass starts at the top.
  constexpr std::size_t kBufferSize = 32 * 1024;  // what readdir takes
  if (read_before_ && ::lseek(fd_.get(), 0, SEEK_SET) != 0) return false;
  read_before_ = true;
  alignas(dirent64) char buffer[kBufferSize];
  for (;;) {
    const ssize_t n = ::getdents64(fd_.get(), buffer, kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Plain files cannot be perches; unknown types are sorted out by openat later.
      if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
      if (on_name(name)) return true;
    }
  }
}

std::vector<std::string_view> PerchListing::sorted_names() const {
  std::vector<std::string_view> sorted(names_.begin(), names_.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

std::optional<Descriptor> PerchListing::ready_descriptor(std::string_view name) const {
  if (!is_ready(name)) return std::nullopt;
  DescriptorReader reader;
  const auto bytes = reader.read(fd_.get(), name);
  if (!bytes) return std::nullopt;
  return parse_descriptor(*bytes);
}

bool PerchListing::is_link() const {
  struct stat now {}, listed {};
  if (::lstat(dir_.c_str(), &now) != 0 || ::fstat(fd_.get(), &listed) != 0) return true;
  return S_ISLNK(now.st_mode) || now.st_dev != listed.st_dev || now.st_ino != listed.st_ino;
}

bool PerchListing::is_ready(std::string_view name) const {
  const std::string ready = std::string(name) + "/ready";
  return ::faccessat(fd_.get(), ready.c_str(), F_OK, 0) == 0;
}

std::optional<std::string> find_self_perch(const PerchListing& perches, std::string_view session_id,
                                           std::vector<std::string>* oversized) {
  if (session_id.empty()) return std::nullopt;
  const SessionMatcher matcher(session_id);
  const std::vector<std::string_view> names = perches.sorted_names();
  OversizedIndices too_large;
  const auto make_test = [&perches, &names, &matcher, &too_large]() -> IndexTest {
    return [&perches, &names, &matcher, &too_large, reader = std::make_shared<DescriptorReader>()](std::size_t i) {
      // The marker is looked at only for the one descriptor that matches.
      const auto bytes = reader->read(perches.dir_fd(), names[i]);
      if (!bytes && reader->too_large()) too_large.add(i);
      if (bytes && seam::perch_passed_over(*bytes, names[i])) return false;
      return bytes && matcher.matches(*bytes) && perches.is_ready(names[i]);
    };
  };
  const auto found = first_passing_index(names.size(), make_test);
  if (oversized) *oversized = too_large.names_below(found.value_or(names.size()), names);
  if (!found) return std::nullopt;
  return std::string(names[*found]);
}

bool spawn_echo_commune_if_live(const PerchListing& perches, std::string_view session_id) {
  if (session_id.empty()) return false;
  bool started = false;
  perches.for_each_name([&](std::string_view psyche) {
    // A psyche perch is rare, so its base perch is looked up only for one.
    if (seam::passed_over_as_psyche(!psyche.ends_with(kPsycheSuffix) || psyche.size() == kPsycheSuffix.size(), psyche)) {
      return false;
    }
    const std::string_view name = psyche.substr(0, psyche.size() - kPsycheSuffix.size());
    const auto descriptor = perches.ready_descriptor(name);  // absent when the base is no perch
    if (!descriptor || descriptor->session_id != session_id) return false;
    if (descriptor->mode != "live") return true;
    create_marker(perches, std::string(psyche));
    started = true;
    return true;
  });
  return started;
}

}  // namespace vesk
