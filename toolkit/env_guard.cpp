#include "toolkit/env_guard.h"

#include <cerrno>
#include <cstdlib>

#include "toolkit/environment.h"
#include "toolkit/failure.h"
#include "toolkit/system_error.h"

namespace toolkit {

namespace {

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
  if (value.find('\0') != std::string_view::npos) fail(system_error_text(EINVAL));
  if (::setenv(name, std::string(value).c_str(), 1) != 0) fail(system_error_text(errno));
}

void unset_env(const char* name) {
  if (::unsetenv(name) != 0) fail(system_error_text(errno));
}

EnvGuard::EnvGuard(std::vector<EnvSetting> settings) {
  previous_.reserve(settings.size());
  for (const EnvSetting& setting : settings) previous_.push_back({setting.name, get_env(setting.name)});
  // The destructor does not run for a constructor that throws, so a refused
  // change must undo the ones before it here.
  try {
    for (const EnvSetting& setting : settings) {
      if (setting.value)
        set_env(setting.name, *setting.value);
      else
        unset_env(setting.name);
    }
  } catch (...) {
    restore_all();
    throw;
  }
}

EnvGuard::~EnvGuard() { restore_all(); }

// In reverse, so a name given twice ends as it was before the first.
void EnvGuard::restore_all() noexcept {
  for (auto at = previous_.rbegin(); at != previous_.rend(); ++at) restore(at->name, at->value);
}

}  // namespace toolkit
