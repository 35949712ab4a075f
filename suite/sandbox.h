#pragma once
// The sandbox every scenario runs in: ENV_LOCK, a fresh home directory, and
// an EnvGuard over it (home as TAV_HOME and CLAUDE_PLUGIN_ROOT). Members are
// declared in acquisition order, so they are released in reverse: guard,
// home, lock, on success and on failure alike.

#include <filesystem>
#include <optional>
#include <string_view>

#include "suite/env_guard.h"
#include "suite/env_lock.h"
#include "suite/home_dir.h"

namespace suite {

class Sandbox {
 public:
  explicit Sandbox(std::optional<std::string_view> version)
      : guard_(home_.path(), home_.path(), version) {}

  const std::filesystem::path& home() const noexcept { return home_.path(); }

 private:
  EnvLockGuard lock_;
  HomeDir home_;
  EnvGuard guard_;
};

}  // namespace suite
