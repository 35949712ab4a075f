#pragma once
// A home directory laid out as the suite lays it for a hook-idle run: the
// six-entry changelog, and `perches` perches under veskery of which exactly
// one, the session's own, matches the payload. The session's perch is the
// last entry in directory order, so a tool that scans the perches finds it
// only after reading every other one.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "suite/home_dir.h"
#include "runner/tool_command.h"

namespace bench {

inline constexpr std::string_view kOwnVersion = "1.10.10";
inline constexpr std::string_view kOldVersion = "1.10.9";
inline constexpr std::string_view kPayload = R"({"session_id":"test-session"})";

struct HookPath;

class BenchHome {
 public:
  explicit BenchHome(std::size_t perches);

  const std::filesystem::path& path() const noexcept { return home_.path(); }
  std::size_t perches() const noexcept { return perches_; }
  const std::string& self_perch() const noexcept { return self_perch_; }
  // Whether the session's perch is the last entry readdir gives (it is
  // always last in name order).
  bool self_last_in_directory_order() const noexcept { return self_last_; }

  // The suite's hook-idle command for this home, payload included.
  runner::ToolCommand hook_idle() const;
  // The same arguments, environment and payload for another program (a
  // path's limit).
  runner::ToolCommand hook_idle_as(const std::filesystem::path& program) const;

  // The steps of a path's untimed set-up (hook_paths.cpp).
  void write_sentinel(std::string_view version) const;
  void remove_sentinel() const;
  // The session's perch without a spool (nor its journal files), so that a
  // mismatch queues into a fresh one as the suite's scenarios do.
  void remove_spool() const;
  // The session's spool as a listening instance's: the same bytes every
  // time (the table and one message of another sender), written back and
  // synced.
  void restore_existing_spool() const;
  // A path that syncs also commits whatever the file system holds unwritten,
  // from this set-up or from the run before, so the figure timed after a
  // writing one would pay for it. Everything on disk before the clock runs.
  void sync() const;

  // The path's set-up, then one run of the command with the suite's own
  // runner: success, quiet output, and the path's check of the sentinel and
  // the rows it left. Gives what went wrong, or an empty text. Without a
  // command, the tool's hook-idle.
  std::string validate(const HookPath& path) const { return validate(path, hook_idle()); }
  std::string validate(const HookPath& path, const runner::ToolCommand& command) const;

 private:
  std::filesystem::path self_spool(std::string_view suffix) const;

  suite::HomeDir home_;
  std::size_t perches_;
  std::string self_perch_;
  bool self_last_ = true;
  std::string existing_spool_;  // the bytes restore_existing_spool writes
};

}  // namespace bench
