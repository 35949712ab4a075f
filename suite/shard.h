#pragma once
// Which share of the selected cases this process runs, when a run is spread
// over several processes or machines: --shard INDEX/TOTAL, else the
// variables GoogleTest reads (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), else
// Bazel's (TEST_TOTAL_SHARDS, TEST_SHARD_INDEX). The selected cases go round
// robin in registry order, as GoogleTest deals them: the k-th to shard
// k % TOTAL, so that every case is in exactly one shard whatever the seed of
// a shuffle. A case that splits its own work (Trial::split_across_shards)
// is in every shard and reads its share with case_shard() (case_context.h).
//
// TEST_SHARD_STATUS_FILE, when set, is touched (made, or its time set), as
// Bazel asks of a test that knows its shards.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace suite {

struct Shard {
  unsigned index = 0;
  unsigned total = 1;  // 1: no sharding; the one shard holds every case
};

inline constexpr const char* kShardStatusVariable = "TEST_SHARD_STATUS_FILE";

// A shard, or the error that ends the run with status 2.
using ShardOrError = std::variant<Shard, std::string>;

// "INDEX/TOTAL", as --shard takes it.
ShardOrError parse_shard(std::string_view text);

// From the variables: no shard (one of all) when neither pair is set.
// Empty variables count as unset; a pair half set, a value that is not a
// whole number in range, or the two pairs naming different shards is an error.
ShardOrError shard_from_environment();

// Whether the k-th selected case (0-based, registry order) is in `shard`.
constexpr bool in_shard(std::size_t k, const Shard& shard) { return k % shard.total == shard.index; }

// Touches the status file when its variable is set; an error text when that fails.
std::optional<std::string> touch_shard_status_file();

}  // namespace suite
