/*
 * Both questions, which version the sentinel holds and how a message shows it, come in two
 * overloads: the path one reads the file and forwards to the one on bytes, so a caller that
 * already holds the bytes can judge and show that same read.
 */
#include "robustness/judging/sentinel_check.h"

#include <nlohmann/json.hpp>

#include "fixtures/file_io.h"
#include "fixtures/sentinel.h"
#include "robustness/judging/expectation.h"

namespace robustness {

std::optional<std::string> sentinel_bytes(const std::filesystem::path& home) {
  return fixtures::read_whole_file(home / fixtures::kSentinelName);
}

std::optional<std::string> whole_sentinel_version(const std::filesystem::path& home) {
  return whole_sentinel_version(sentinel_bytes(home));
}

std::optional<std::string> whole_sentinel_version(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the object check below
  // turns away.
  const nlohmann::json sentinel = nlohmann::json::parse(*bytes, nullptr, false);
  if (!sentinel.is_object()) return std::nullopt;
  const auto version = sentinel.find("version");
  if (version == sentinel.end() || !version->is_string()) return std::nullopt;
  return version->get<std::string>();
}

std::string sentinel_shown(const std::filesystem::path& home) { return sentinel_shown(sentinel_bytes(home)); }

std::string sentinel_shown(const std::optional<std::string>& bytes) {
  return bytes ? shown(*bytes) : std::string("no sentinel");
}

}  // namespace robustness
