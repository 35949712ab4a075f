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
#include "tool/tool_command.h"

namespace bench {

inline constexpr std::string_view kOwnVersion = "1.10.10";
inline constexpr std::string_view kOldVersion = "1.10.9";
inline constexpr std::string_view kPayload = R"({"session_id":"test-session"})";

// `mismatch` queues into a new spool, as in the suite; `mismatch_warm`
// into a spool that is already there, as with a listening instance: on
// disk, holding the table and one message of another sender.
enum class HookPath { quiet, first_install, mismatch, mismatch_warm };

std::string_view path_name(HookPath path);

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
  tool::ToolCommand hook_idle() const;
  // The same arguments, environment and payload for another program (a
  // path's limit).
  tool::ToolCommand hook_idle_as(const std::filesystem::path& program) const;

  // Untimed set-up before each run: the sentinel the path starts from
  // (equal, missing, or the old version), and the session's spool: none,
  // so that a mismatch queues into a fresh spool as the suite's scenarios
  // do, or for `mismatch_warm` the same existing spool every time, written
  // back and synced, so that no run finds the row of an earlier one.
  void prepare(HookPath path) const;

  // Runs the command once with the suite's own runner and checks that it
  // took the path: success, quiet output, and the sentinel and rows the
  // path leaves. Gives what went wrong, or an empty text. Without a command,
  // the tool's hook-idle.
  std::string validate(HookPath path) const { return validate(path, hook_idle()); }
  std::string validate(HookPath path, const tool::ToolCommand& command) const;

 private:
  std::filesystem::path self_spool(std::string_view suffix) const;

  suite::HomeDir home_;
  std::size_t perches_;
  std::string self_perch_;
  bool self_last_ = true;
  std::string existing_spool_;  // the bytes of the spool `mismatch_warm` starts from
};

}  // namespace bench
