#pragma once
// The perches under TAV_HOME/veskery: one directory per running instance,
// with an empty `ready` marker and a descriptor `info.json`.
//
// Perch names come from the directory listing only, never from the payload
// or a descriptor, and each is one path component; so no input text ever
// forms a path. Descriptors are opened relative to the listed directory.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/unique_fd.h"

namespace vesk {

inline constexpr const char* kPerchesDirName = "veskery";
inline constexpr std::size_t kDescriptorLimit = 64 * 1024;
inline constexpr std::string_view kPsycheSuffix = "-psyche";
inline constexpr const char* kEchoCommuneMarker = ".more-done";

struct Descriptor {
  std::string session_id;  // empty when absent or not a string
  std::string mode;
};

// Absent when the bytes are not one JSON object.
std::optional<Descriptor> parse_descriptor(std::string_view bytes);

class PerchListing {
 public:
  // Lists TAV_HOME/veskery once. Absent when it does not exist or cannot be
  // listed: then there is no perch.
  static std::optional<PerchListing> open(const std::filesystem::path& home);
  // Opens TAV_HOME/veskery without listing it: names() is empty, and
  // for_each_name reads the directory. For the quiet paths, which test each
  // name once: with 10,000 perches copying the names cost as much as
  // reading them.
  static std::optional<PerchListing> open_unlisted(const std::filesystem::path& home);

  // Reads the directory anew and calls on_name with each entry that may be
  // a perch, in directory order, as readdir gives it, until on_name returns
  // true. The view lasts for the call. False when the directory could not
  // be read.
  bool for_each_name(const std::function<bool(std::string_view)>& on_name) const;

  const std::filesystem::path& dir() const noexcept { return dir_; }
  int dir_fd() const noexcept { return fd_.get(); }
  // In directory order: sorting 10,000 names costs more than a quiet hook
  // may, so only the scan that needs name order sorts.
  const std::vector<std::string>& names() const noexcept { return names_; }
  // Views into names(), in byte order.
  std::vector<std::string_view> sorted_names() const;

  // The descriptor of a perch that has its `ready` marker; absent when the
  // marker is missing or the descriptor is unreadable or malformed.
  std::optional<Descriptor> ready_descriptor(std::string_view name) const;
  bool is_ready(std::string_view name) const;
  // Whether dir() is a symbolic link (or no longer the directory listed):
  // nothing is then made through it. Costs two system calls, so it is asked
  // only before a write.
  bool is_link() const;

 private:
  UniqueFd fd_;
  std::filesystem::path dir_;
  std::vector<std::string> names_;
  // A fresh descriptor starts at the top; only a later pass seeks back.
  mutable bool read_before_ = false;
};

// The ready perch whose descriptor names this session, the first in name
// order: each descriptor read at most once, with one read of at most the
// limit (a larger, unreadable or malformed one is skipped), and the scan
// ending at the first match; many perches are scanned on several threads
// (perch_scan.h). No session id, no perch. When `oversized` is given, it
// gets the names, in name order, of the perches before the match (all, when
// none matched) whose descriptor was skipped for being over the limit: the
// caller says so, as such a perch may be the one meant.
std::optional<std::string> find_self_perch(const PerchListing& perches, std::string_view session_id,
                                           std::vector<std::string>* oversized = nullptr);

// Stand-in for starting the echo commune of a live session. The real
// commune is another product's; ours does the least that can be observed:
// when the session's perch N is live (mode "live") and its sibling
// N-psyche is listed, it creates the empty marker N-psyche/.more-done.
// Only perches whose psyche sibling is listed can be live, so only their
// descriptors are read: with no live pair this reads nothing. It reads the
// directory itself (for_each_name), so an unlisted PerchListing will do.
// Should two live pairs name the session, the first in directory order
// counts. Returns whether it created (or found) the marker. Like the spool,
// the marker is never made through a link: a `veskery`, psyche perch or
// marker that is one is left alone and reported as std::runtime_error; a
// failure to create it is thrown as std::system_error.
bool spawn_echo_commune_if_live(const PerchListing& perches, std::string_view session_id);

}  // namespace vesk
