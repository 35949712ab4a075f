#pragma once
// The harness's command line (see harness.h for the options).

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace suite {

enum class ColorChoice { automatic, always, never };
enum class IgnoredChoice { skip, only, include };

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
};

// The parsed options, or the exit status to end with at once: 0 after the
// help (on `out`), which begins with `description` and names the program
// `program`, 2 after a message about a bad command line (on `err`).
std::variant<HarnessOptions, int> parse_options(int argc, char** argv, const std::string& program,
                                                std::string_view description, std::ostream& out, std::ostream& err);

}  // namespace suite
