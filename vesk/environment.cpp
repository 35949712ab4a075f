/*
 * Takes a snapshot of the process environment, folding empty strings into unset ones for every
 * variable but the echo flag.
 */
#include "vesk/environment.h"

#include <cstdlib>

namespace vesk {

namespace {

std::optional<std::string> non_empty(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

Environment Environment::from_process() {
  Environment env;
  env.tav_home = non_empty("TAV_HOME");
  env.home = non_empty("HOME");
  env.plugin_root = non_empty("CLAUDE_PLUGIN_ROOT");
  env.override_version = non_empty("TAV_OVERRIDE_PKG_VERSION");
  // Presence alone counts here, so an empty value also sets the flag.
  env.echo_commune = std::getenv("VESK_ECHO_COMMUNE") != nullptr;
  return env;
}

}  // namespace vesk
