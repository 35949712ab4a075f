#pragma once
// What the commands take from the process environment, read once.
//
//   TAV_HOME                  the tool's state directory; unset or empty: $HOME/.tav
//   HOME                      only for that default
//   CLAUDE_PLUGIN_ROOT        where CHANGELOG.md lies; unset or empty: no
//                             changelog, so a version change counts 1 step
//   TAV_OVERRIDE_PKG_VERSION  replaces the built-in version; empty counts as unset
//   VESK_ECHO_COMMUNE         set (any value): this process is an echo
//                             commune, and hook-idle does nothing at all

#include <optional>
#include <string>

namespace vesk {

struct Environment {
  std::optional<std::string> tav_home;
  std::optional<std::string> home;
  std::optional<std::string> plugin_root;
  std::optional<std::string> override_version;
  bool echo_commune = false;

  static Environment from_process();
};

}  // namespace vesk
