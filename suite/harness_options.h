#pragma once
// The harness's command line (see harness.h for the options).

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "suite/shard.h"
#include "suite/suite_identity.h"

namespace suite {

enum class ColorChoice { automatic, always, never };
enum class IgnoredChoice { skip, only, include };
enum class OutputFormat { pretty, json };

struct HarnessOptions {
  std::vector<std::string> filters;
  bool exact = false;
  std::vector<std::string> skips;
  bool list = false;
  unsigned test_threads = 1;
  bool nocapture = false;
  bool show_output = false;
  std::optional<std::string> junit;
  bool keep_failed = false;
  ColorChoice color = ColorChoice::automatic;
  IgnoredChoice ignored = IgnoredChoice::skip;
  bool report_tool_time = false;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;  // given: implies shuffle
  unsigned repeat = 1;        // rounds; with until_failure at most this many (0: no bound)
  bool until_failure = false;
  bool fail_fast = false;
  OutputFormat format = OutputFormat::pretty;
  Shard shard;  // --shard, else the sharding variables
};

// The parsed options, or the exit status to end with at once: 0 after the
// help (on `out`), which begins with the suite's description, names the
// program `program` and ends with the exit statuses and the variables read,
// 2 after a message about a bad command line or sharding variable (on `err`).
std::variant<HarnessOptions, int> parse_options(int argc, char** argv, const std::string& program,
                                                const SuiteIdentity& suite, std::ostream& out, std::ostream& err);

}  // namespace suite
