#pragma once
// Sets or removes the variables a suite's sandbox names in the suite's own
// environment and puts back exactly what was there before: the previous raw
// bytes (valid UTF-8 or not), or nothing when a variable was unset. The
// caller must hold ENV_LOCK.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// One variable of a sandbox: set to `value`, or removed when it has none.
struct EnvSetting {
  const char* name;
  std::optional<std::string> value;
};

class EnvGuard {
 public:
  // Applies the settings in order; a refused one undoes those before it and
  // fails with the system's error.
  explicit EnvGuard(std::vector<EnvSetting> settings);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  void restore_all() noexcept;

  std::vector<EnvSetting> previous_;  // each name with what it held before
};

// Raw environment changes (reading is toolkit::get_env).
void set_env(const char* name, std::string_view value);  // throws toolkit::Failure with the system's error
void unset_env(const char* name);                        // throws toolkit::Failure with the system's error

}  // namespace suite
