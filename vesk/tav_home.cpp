/*
 * Picks the state directory from two optional settings and creates it on request.
 */
#include "vesk/tav_home.h"

#include <sys/stat.h>

#include <cerrno>

#include "vesk/system_error.h"

namespace vesk {

std::optional<std::filesystem::path> resolve_tav_home(const std::optional<std::string>& tav_home,
                                                      const std::optional<std::string>& home) {
  if (tav_home && !tav_home->empty()) return std::filesystem::path(*tav_home);
  if (home && !home->empty()) return std::filesystem::path(*home) / kDefaultHomeDirName;
  return std::nullopt;
}

void ensure_tav_home(const std::filesystem::path& dir) {
  // Creating first and accepting EEXIST lets two processes start together without either failing;
  // an existing directory keeps its mode.
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return;
  throw_errno("cannot create " + dir.string());
}

}  // namespace vesk
