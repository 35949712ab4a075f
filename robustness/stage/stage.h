#pragma once
// One fresh home for one input of a case, inside a directory of its own that
// the suite watches:
//
//   ROOT/w1/w2/home   the tool's home (TAV_HOME, CLAUDE_PLUGIN_ROOT, HOME);
//                     another name where the stage is given one
//   ROOT/tmp          the tool's TMPDIR
//   ROOT/cwd          the tool's working directory
//
// The two levels above the home lie inside ROOT, so a path that a tool builds
// from `..` lands where the suite looks, and no other process writes there.
// ROOT is a suite::HomeDir (removed at the end, kept with --keep-failed); the
// EnvGuard over the home is released first. The caller holds ENV_LOCK.
//
// The stage is the frame of its runs (frame.h): the home, and ROOT outside
// it. It keeps the paths its tool runs have made, the tool's own files,
// which later runs may change.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "fixtures/mismatch_home.h"
#include "fixtures/sandbox.h"
#include "robustness/frame/frame.h"
#include "toolkit/env_guard.h"
#include "suite/home_dir.h"
#include "runner/tool_command.h"

namespace robustness {

// The mismatch most inputs are tried in (fixtures/mismatch_home.h): its
// names are the cases' own.
using fixtures::kOldVersion;
using fixtures::kSelfPerch;
using fixtures::self_spool;

class Stage {
 public:
  // `home_name`: the home's own directory name (one with spaces or not in
  // ASCII, say); ROOT/w1/w2 stays its place.
  explicit Stage(std::string_view home_name = "home");

  const std::filesystem::path& root() const noexcept { return root_.path(); }
  const std::filesystem::path& home() const noexcept { return home_; }
  const std::filesystem::path& tmp() const noexcept { return tmp_; }
  const std::filesystem::path& cwd() const noexcept { return cwd_; }

  FrameScope frame_scope() const { return {home_, {root()}}; }
  const PathSet& tools_own() const noexcept { return tools_own_; }
  // Paths a run made that are the tool's own from now on. Const: this is
  // what the tool did to the stage, not how the case set it up.
  void add_tools_own(PathSet paths) const { tools_own_.insert(std::move(paths)); }

  // `text` with every "{root}" replaced by ROOT, for inputs that name a
  // place inside the watched directory.
  std::string placed(std::string text) const;

  // The host's Stop hook for this home (or for `home_seen`, a path that
  // reaches it another way), with the tool's version and TMPDIR set.
  runner::ToolCommand hook_command() const { return hook_command(home_); }
  runner::ToolCommand hook_command(const std::filesystem::path& home_seen) const;
  runner::ToolCommand remind_command(std::string_view version) const;

 private:
  suite::HomeDir root_{fixtures::kHomePrefix};
  std::filesystem::path home_;
  std::filesystem::path tmp_;
  std::filesystem::path cwd_;
  mutable PathSet tools_own_;
  toolkit::EnvGuard guard_;
};

}  // namespace robustness
