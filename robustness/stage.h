#pragma once
// One fresh home for one input of a case, inside a directory of its own that
// the suite watches:
//
//   ROOT/w1/w2/home   the tool's home (TAV_HOME, CLAUDE_PLUGIN_ROOT, HOME)
//   ROOT/tmp          the tool's TMPDIR
//
// The two levels above the home lie inside ROOT, so a path that a tool builds
// from `..` lands where the suite looks, and no other process writes there.
// ROOT is a suite::HomeDir (removed at the end, kept with --keep-failed); the
// EnvGuard over the home is released first. The caller holds ENV_LOCK.

#include <filesystem>
#include <string>
#include <string_view>

#include "suite/env_guard.h"
#include "suite/home_dir.h"
#include "tool/tool_command.h"

namespace robustness {

class Stage {
 public:
  Stage();

  const std::filesystem::path& root() const noexcept { return root_.path(); }
  const std::filesystem::path& home() const noexcept { return home_; }
  const std::filesystem::path& tmp() const noexcept { return tmp_; }

  // `text` with every "{root}" replaced by ROOT, for inputs that name a
  // place inside the watched directory.
  std::string placed(std::string text) const;

  // The host's Stop hook for this home (or for `home_seen`, a path that
  // reaches it another way), with the tool's version and TMPDIR set.
  tool::ToolCommand hook_command() const { return hook_command(home_); }
  tool::ToolCommand hook_command(const std::filesystem::path& home_seen) const;
  tool::ToolCommand remind_command(std::string_view version) const;

 private:
  suite::HomeDir root_;
  std::filesystem::path home_;
  std::filesystem::path tmp_;
  suite::EnvGuard guard_;
};

}  // namespace robustness
