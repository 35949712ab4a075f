#pragma once
// The seams: named points in the decisions of the hook and of
// version-remind where another build may answer otherwise. vesk itself
// answers every one as the contract does, inline, so each compiles to
// nothing. The broken-tool matrix's test build `vesk_faulty` compiles the
// files that call a seam again with VESK_SEAMS, which leaves the seams
// declared here and defined by the one file that holds the matrix's faults
// (tests/broken_tools/vesk_faults.cpp).
//
// Each seam is given what the contract decided, or what it needs to decide
// otherwise, and returns the decision to go on with.

// vesk_faulty compiles again only the files listed in kSeamSources
// (vesk/CMakeLists.txt); any other file that called a seam would keep
// vesk's answer there.
#ifdef VESK_NO_SEAMS
#error "a file that calls a seam must be listed in kSeamSources"
#endif

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;

namespace vesk::seam {

// What version-remind answers instead of validating and recording.
struct Refusal {
  int exit_status;
  std::string problem;
};

// The SQL that makes the spool's table and queues a row (?1 sender, ?2 body).
struct SpoolSql {
  const char* schema;
  const char* insert;
};

#ifdef VESK_SEAMS

// Whatever a seam holds for as long as a span of the run lasts.
using Hold = std::shared_ptr<void>;

// The sentinel lock's file name in the home; none: no lock is taken.
std::optional<std::string_view> sentinel_lock_name(std::string_view name) noexcept;
// stop_hook_active as read from the payload's members.
bool stop_hook_active(bool read, std::string_view payload) noexcept;
// A recorded version that is valid SemVer: whether it is read as one.
bool recorded_version_usable(std::string_view version) noexcept;
// Before the sentinel's atomic rewrite: true when it was written otherwise.
bool sentinel_written_otherwise(const std::string& path, std::string_view version);
// Whether `descriptor` names `session_id`; none: the contract's match.
std::optional<bool> session_match(std::string_view descriptor, std::string_view session_id);
// <name>/info.json that could not be opened: bytes read otherwise, or -1.
ssize_t unopened_descriptor(int perches_fd, const char* path, std::span<char> buffer) noexcept;
// A readable descriptor in the search for the session's perch: passed over.
bool perch_passed_over(std::string_view descriptor, std::string_view name);
// A name in the search for psyche perches: passed over (the contract: it
// does not end in -psyche, or is no more than that).
bool passed_over_as_psyche(bool passed_over, std::string_view name) noexcept;
// The changelog's steps: `listed` headings in the range, `distinct` releases.
unsigned long long step_count(unsigned long long listed, unsigned long long distinct) noexcept;
// The spool's SQL; held for the enqueue; after the open (false: it failed);
// before the commit (false: it failed).
SpoolSql spool_sql(SpoolSql contract) noexcept;
Hold enqueue_begins(const std::filesystem::path& spool_path);
bool spool_opened(sqlite3* db, bool fresh) noexcept;
bool before_commit(sqlite3* db) noexcept;
// version-remind's answer before its own checks; none: go on.
std::optional<Refusal> version_refused(std::string_view version);
// The hook: held for a turn past its guards; a recorded version other than
// the own one that counts as it; whether a block that found its perch may be
// delivered; the old version its block shows; after the delivery; after a
// run that raised no problem.
Hold hook_turn_begins(const std::filesystem::path& home);
bool recorded_counts_as_own(const std::string& recorded, const std::string& own);
bool may_deliver(const std::filesystem::path& home, const std::string& perch);
std::string shown_old_version(const std::string& old_version, const std::string& own,
                              const std::optional<std::filesystem::path>& plugin_root);
void delivered(const std::filesystem::path& home, const std::string& perch, std::string_view own);
void hook_idle_succeeded();

#else

struct Hold {};

inline std::optional<std::string_view> sentinel_lock_name(std::string_view name) noexcept { return name; }
inline bool stop_hook_active(bool read, std::string_view) noexcept { return read; }
inline bool recorded_version_usable(std::string_view) noexcept { return true; }
inline bool sentinel_written_otherwise(const std::string&, std::string_view) { return false; }
inline std::optional<bool> session_match(std::string_view, std::string_view) { return std::nullopt; }
inline ssize_t unopened_descriptor(int, const char*, std::span<char>) noexcept { return -1; }
inline bool perch_passed_over(std::string_view, std::string_view) { return false; }
inline bool passed_over_as_psyche(bool passed_over, std::string_view) noexcept { return passed_over; }
inline unsigned long long step_count(unsigned long long, unsigned long long distinct) noexcept {
  return distinct;
}
inline SpoolSql spool_sql(SpoolSql contract) noexcept { return contract; }
inline Hold enqueue_begins(const std::filesystem::path&) { return {}; }
inline bool spool_opened(sqlite3*, bool) noexcept { return true; }
inline bool before_commit(sqlite3*) noexcept { return true; }
inline std::optional<Refusal> version_refused(std::string_view) { return std::nullopt; }
inline Hold hook_turn_begins(const std::filesystem::path&) { return {}; }
inline bool recorded_counts_as_own(const std::string&, const std::string&) { return false; }
inline bool may_deliver(const std::filesystem::path&, const std::string&) { return true; }
inline std::string shown_old_version(const std::string& old_version, const std::string&,
                                     const std::optional<std::filesystem::path>&) {
  return old_version;
}
inline void delivered(const std::filesystem::path&, const std::string&, std::string_view) {}
inline void hook_idle_succeeded() {}

#endif

}  // namespace vesk::seam
