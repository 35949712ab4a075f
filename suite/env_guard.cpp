#include "suite/env_guard.h"

#include <cerrno>
#include <cstdlib>

#include "toolkit/failure.h"
#include "toolkit/environment.h"
#include "toolkit/system_error.h"

namespace suite {

namespace {

constexpr const char* kHome = "TAV_HOME";
constexpr const char* kPluginRoot = "CLAUDE_PLUGIN_ROOT";
constexpr const char* kVersion = "TAV_OVERRIDE_PKG_VERSION";

// Puts one variable back as it was; used from the destructor, so it cannot
// throw. The values were in the environment before, so only a lack of memory
// could refuse them, and nothing useful is left to do then.
void restore(const char* name, const std::optional<std::string>& previous) noexcept {
  if (previous)
    ::setenv(name, previous->c_str(), 1);
  else
    ::unsetenv(name);
}

}  // namespace

void set_env(const char* name, std::string_view value) {
  // The environment holds C strings: a NUL inside the value would cut it short.
  if (value.find('\0') != std::string_view::npos) toolkit::fail(toolkit::system_error_text(EINVAL));
  if (::setenv(name, std::string(value).c_str(), 1) != 0) toolkit::fail(toolkit::system_error_text(errno));
}

void unset_env(const char* name) {
  if (::unsetenv(name) != 0) toolkit::fail(toolkit::system_error_text(errno));
}

EnvGuard::EnvGuard(const std::filesystem::path& home, const std::filesystem::path& plugin_root,
                   std::optional<std::string_view> version)
    : previous_home_(toolkit::get_env(kHome)),
      previous_plugin_root_(toolkit::get_env(kPluginRoot)),
      previous_version_(toolkit::get_env(kVersion)) {
  // The destructor does not run for a constructor that throws, so a refused
  // change must undo the ones before it here.
  try {
    set_env(kHome, home.native());
    set_env(kPluginRoot, plugin_root.native());
    if (version)
      set_env(kVersion, *version);
    else
      unset_env(kVersion);
  } catch (...) {
    restore_all();
    throw;
  }
}

EnvGuard::~EnvGuard() { restore_all(); }

void EnvGuard::restore_all() noexcept {
  restore(kHome, previous_home_);
  restore(kPluginRoot, previous_plugin_root_);
  restore(kVersion, previous_version_);
}

}  // namespace suite
