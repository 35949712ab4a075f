#pragma once
// Sets or removes variables of this process's environment and puts back
// exactly what was there before: the previous raw bytes (valid UTF-8 or
// not), or nothing when a variable was unset. The one way the project
// changes its environment (a suite's sandbox, a test's variable); the caller
// keeps other threads away from the environment meanwhile (a suite holds
// ENV_LOCK).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace toolkit {

// One variable: set to `value`, or removed when it has none.
struct EnvSetting {
  const char* name;
  std::optional<std::string> value;
};

class EnvGuard {
 public:
  // Applies the settings in order; a refused one undoes those before it and
  // fails with the system's error.
  explicit EnvGuard(std::vector<EnvSetting> settings);
  // One variable.
  EnvGuard(const char* name, std::optional<std::string> value) : EnvGuard({EnvSetting{name, std::move(value)}}) {}
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  void restore_all() noexcept;

  std::vector<EnvSetting> previous_;  // each name with what it held before
};

// Raw environment changes (reading is get_env, environment.h).
void set_env(const char* name, std::string_view value);  // throws toolkit::Failure with the system's error
void unset_env(const char* name);                        // throws toolkit::Failure with the system's error

}  // namespace toolkit
