/*
 * Finds the shard from an INDEX/TOTAL text or from two pairs of environment variables, and touches
 * the status file. Both sources split their input into two texts, turn each into a number and pass
 * them to one range check, which returns the shard or a message that opens with the offending
 * input. Errors are returned as values, so the caller must look at which alternative it holds.
 */
#include "suite/shard.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "toolkit/environment.h"
#include "toolkit/quote.h"
#include "toolkit/system_error.h"
#include "toolkit/unique_fd.h"

namespace suite {

namespace {

// More shards than any run has cases is no use, but harmless; the bound only
// keeps the arithmetic in range.
constexpr unsigned kMostShards = 1000000;

std::optional<unsigned> whole_number(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  // The number must fill the text: "4x" stops early, "" and "-1" do not parse, and a value too
  // large for unsigned is an error, so none of them gives a number.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

ShardOrError checked(std::optional<unsigned> index, std::optional<unsigned> total, std::string_view what) {
  // The total comes first because the index's bound is taken from it: 3/3 fails with "from 0 to
  // 2", and 0/0 is stopped before *total - 1 could wrap.
  if (!total || *total < 1 || *total > kMostShards)
    return std::string(what) + ": the shard count must be a whole number from 1 to " + std::to_string(kMostShards);
  if (!index || *index >= *total)
    return std::string(what) + ": the shard index must be a whole number from 0 to " + std::to_string(*total - 1);
  return Shard{*index, *total};
}

std::optional<std::string> set_value(const char* name) {
  std::optional<std::string> value = toolkit::get_env(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::string shown(const char* name, const std::optional<std::string>& value) {
  return std::string(name) + "=" + (value ? toolkit::quoted(*value) : "(unset)");
}

// One pair of variables: no shard when neither is set.
std::optional<ShardOrError> pair_shard(const char* total_name, const char* index_name) {
  const std::optional<std::string> total = set_value(total_name);
  const std::optional<std::string> index = set_value(index_name);
  if (!total && !index) return std::nullopt;
  const std::string what = shown(total_name, total) + " " + shown(index_name, index);
  if (!total || !index) return ShardOrError(what + ": both or neither must be set");
  return checked(whole_number(*index), whole_number(*total), what);
}

}  // namespace

ShardOrError parse_shard(std::string_view text) {
  // "1/2/3" splits at the first slash, so its total is "2/3" and is refused.
  const std::size_t slash = text.find('/');
  const std::string what = "--shard " + toolkit::quoted(text) + " (INDEX/TOTAL, from 0/TOTAL to TOTAL-1/TOTAL)";
  if (slash == std::string_view::npos) return what + ": no '/' between the index and the count";
  return checked(whole_number(text.substr(0, slash)), whole_number(text.substr(slash + 1)), what);
}

ShardOrError shard_from_environment() {
  std::optional<ShardOrError> gtest = pair_shard("GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX");
  std::optional<ShardOrError> bazel = pair_shard("TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX");
  // Both pairs are checked before either is used, so a malformed second pair is an error even
  // beside a valid first; after this loop std::get cannot throw.
  for (const auto* pair : {&gtest, &bazel})
    if (*pair && std::holds_alternative<std::string>(**pair)) return **pair;
  if (gtest && bazel) {
    const Shard a = std::get<Shard>(*gtest), b = std::get<Shard>(*bazel);
    if (a.index != b.index || a.total != b.total)
      return "GTEST_SHARD_INDEX/GTEST_TOTAL_SHARDS name shard " + std::to_string(a.index) + "/" +
             std::to_string(a.total) + ", TEST_SHARD_INDEX/TEST_TOTAL_SHARDS shard " + std::to_string(b.index) +
             "/" + std::to_string(b.total) + ": set one pair, or both alike";
  }
  if (gtest) return *gtest;
  if (bazel) return *bazel;
  return Shard{};
}

std::optional<std::string> touch_shard_status_file() {
  const std::optional<std::string> path = set_value(kShardStatusVariable);
  if (!path) return std::nullopt;
  // Without O_TRUNC an existing file keeps its contents; opening it alone would leave its times as
  // they were, so futimens sets them to now.
  const toolkit::UniqueFd fd(::open(path->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd || ::futimens(fd.get(), nullptr) != 0)
    return std::string("cannot touch ") + kShardStatusVariable + " " + toolkit::quoted(*path) + ": " +
           toolkit::system_error_text(errno);
  return std::nullopt;
}

}  // namespace suite
