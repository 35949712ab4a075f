#pragma once
// Sets TAV_HOME, CLAUDE_PLUGIN_ROOT and TAV_OVERRIDE_PKG_VERSION in the
// suite's own environment and puts back exactly what was there before: the
// previous raw bytes (valid UTF-8 or not), or nothing when a variable was
// unset. No version given removes TAV_OVERRIDE_PKG_VERSION for the guard's
// life. The caller must hold ENV_LOCK.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace suite {

class EnvGuard {
 public:
  EnvGuard(const std::filesystem::path& home, const std::filesystem::path& plugin_root,
           std::optional<std::string_view> version);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  void restore_all() noexcept;

  std::optional<std::string> previous_home_;
  std::optional<std::string> previous_plugin_root_;
  std::optional<std::string> previous_version_;
};

// Raw environment changes (reading is toolkit::get_env).
void set_env(const char* name, std::string_view value);  // throws toolkit::Failure with the system's error
void unset_env(const char* name);                        // throws toolkit::Failure with the system's error

}  // namespace suite
